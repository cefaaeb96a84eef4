/*
 * Shows the help pages one at a time with a page counter. awake looks up the pages and binds the
 * two buttons, and showHelp then brings the page objects in line with _currentHelp. Pages or a
 * counter the scene lacks are skipped.
 */
#include "menus/HelpUI.h"

#include <string>

#include "engine/Scene.h"
#include "menus/MenuSounds.h"

namespace tw {

TW_REGISTER_CONTROLLER(HelpUI);

void HelpUI::awake() {
    const auto& p = props();
    for (int i = 0; i < kPages; ++i) {
        std::string name = "helpPage" + std::to_string(i);
        // Checked for each page separately, so a short list or a non-string entry leaves just that
        // page with its default name, such as "helpPage0".
        if (p.is_object() && p.contains("helpPanels") && p["helpPanels"].is_array() &&
            p["helpPanels"].size() > static_cast<size_t>(i) && p["helpPanels"][i].is_string())
            name = p["helpPanels"][i].get<std::string>();
        helpPanels[static_cast<size_t>(i)] = scene().find(name);
    }
    _pageText = scene().find("helpPageText");
    scene().bindHandler("HelpUI.clickNextInstruction", [this](const ClickEvent&) { clickNextInstruction(); });
    scene().bindHandler("HelpUI.clickClose", [this](const ClickEvent&) { clickClose(); });
    showHelp(_currentHelp);
}

void HelpUI::showHelp(int panelID) {
    for (int i = 0; i < kPages; ++i)
        if (Node* page = helpPanels[static_cast<size_t>(i)]) page->setActive(i == panelID);
    // Pages count from 0 in code and from 1 on screen.
    if (_pageText) _pageText->setText(std::to_string(panelID + 1) + "/" + std::to_string(kPages));
}

void HelpUI::clickNextInstruction() {
    // The last page, kPages - 1, leads back to page 0.
    _currentHelp = _currentHelp + 1 < kPages ? _currentHelp + 1 : 0;
    showHelp(_currentHelp);
    menuSound::touch();
}

void HelpUI::clickClose() {
    node().setActive(false);
    menuSound::touch();
}

}  // namespace tw
