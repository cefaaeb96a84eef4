#include "menus/MenuSounds.h"

#if __has_include("menus/GUISound.h")
#include "menus/GUISound.h"
#define TW_TITLE_HAS_GUI_SOUND 1
#endif

namespace tw::menuSound {

#ifdef TW_TITLE_HAS_GUI_SOUND
void touch() {
    if (GUISound::instance) GUISound::instance->playTouch();
}
void timeTick() {
    if (GUISound::instance) GUISound::instance->playTimeTick();
}
void catchedRock() {
    if (GUISound::instance) GUISound::instance->playCatchedRock();
}
void catchedDiamond() {
    if (GUISound::instance) GUISound::instance->playCatchedDiamond();
}
#else
void touch() {}
void timeTick() {}
void catchedRock() {}
void catchedDiamond() {}
#endif

}  // namespace tw::menuSound
