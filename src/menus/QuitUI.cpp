/*
 * Answers the quit question: one button ends the app, the other hides the node this controller
 * sits on.
 */
#include "menus/QuitUI.h"

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Services.h"
#include "menus/MenuSounds.h"

namespace tw {

TW_REGISTER_CONTROLLER(QuitUI);

void QuitUI::awake() {
    scene().bindHandler("QuitUI.ClickExitGame", [this](const ClickEvent&) { ClickExitGame(); });
    scene().bindHandler("QuitUI.ClickContinueGame", [this](const ClickEvent&) { ClickContinueGame(); });
}

void QuitUI::ClickExitGame() {
    // Without a device service the engine itself is asked to quit.
    if (Services::device)
        Services::device->quit();
    else
        engine().quit(0);
}

void QuitUI::ClickContinueGame() {
    node().setActive(false);
    menuSound::touch();
}

}  // namespace tw
