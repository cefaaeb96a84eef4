/*
 * Looks up the GUISound instance anew on every call and keeps no pointer, so callers need no null
 * check of their own.
 */
#include "menus/MenuSounds.h"

#include "menus/GUISound.h"

namespace tw::menuSound {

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

}  // namespace tw::menuSound
