/*
 * Fills a lobby panel once and closes it by hiding its node, so the content survives reopening.
 */
#include "battle/LobbyListPanel.h"

#include "engine/Scene.h"
#include "menus/MenuSounds.h"

namespace tw {

void LobbyListPanel::onEnable() {
    if (_filled) return;
    // Set before fill(), so enabling again during the filling cannot repeat it.
    _filled = true;
    fill();
}

void LobbyListPanel::bindCloseButton(const std::string& type) {
    scene().bindHandler(type + ".ClickCloseMe", [this](const ClickEvent&) { ClickCloseMe(); });
}

void LobbyListPanel::ClickCloseMe() {
    node().setActive(false);
    menuSound::touch();
}

}  // namespace tw
