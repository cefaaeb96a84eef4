/*
 * Loads the "Title" scene on a button click or the back key, both through ClickBack, which plays
 * the touch sound first.
 */
#include "menus/BackToTitle.h"

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "menus/MenuSounds.h"

namespace tw {

TW_REGISTER_CONTROLLER(BackToTitle);

void BackToTitle::awake() {
    scene().bindHandler("BackToTitle.ClickBack", [this](const ClickEvent&) { ClickBack(); });
}

void BackToTitle::update(float) {
    if (engine().input().backPressed()) ClickBack();
}

void BackToTitle::ClickBack() {
    menuSound::touch();
    engine().loadScene("Title");
}

}  // namespace tw
