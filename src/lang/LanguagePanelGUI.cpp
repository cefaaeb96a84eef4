/*
 * Gathers the panel's language buttons in awake and, on each enable, disables the one whose code
 * is current. They come from names in the scene props or a search below the panel's node. Sounds
 * and the news of a new language go to the LanguagePanelHost that findInterface returns.
 */
#include "lang/LanguagePanelGUI.h"

#include "engine/Engine.h"
#include "engine/Interfaces.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "lang/Lang.h"
#include "lang/LangButton.h"
#include "lang/LanguagePanelHost.h"

namespace tw {
namespace {

// Goes depth first, and n itself is not tested, only what lies below it.
void collectButtons(Node& n, std::vector<LangButton*>& out) {
    for (Node* c : n.children()) {
        if (auto* b = c->controller<LangButton>()) out.push_back(b);
        collectButtons(*c, out);
    }
}

}  // namespace

TW_REGISTER_CONTROLLER(LanguagePanelGUI);

void languagePanelSound() {
    if (auto* host = findInterface<LanguagePanelHost>()) host->playLanguagePanelSound();
}
void languageChosenHook() {
    if (auto* host = findInterface<LanguagePanelHost>()) host->onLanguageChosen();
}

void LanguagePanelGUI::awake() {
    const auto& p = props();
    if (p.is_object() && p.contains("langButtons") && p["langButtons"].is_array()) {
        // Names that are not strings, find no node or find one without a LangButton are skipped;
        // an empty array gives no buttons rather than starting the search.
        for (const auto& name : p["langButtons"]) {
            Node* n = name.is_string() ? scene().find(name.get<std::string>()) : nullptr;
            if (LangButton* b = n ? n->controller<LangButton>() : nullptr) langButtons.push_back(b);
        }
    } else {
        collectButtons(node(), langButtons);
    }
    scene().bindHandler("LanguagePanelGUI.ClickCloseMe", [this](const ClickEvent&) { ClickCloseMe(); });
}

// The language may have changed since the panel was last open.
void LanguagePanelGUI::onEnable() { refreshButtons(); }

void LanguagePanelGUI::refreshButtons() {
    // Without a Lang the buttons keep the state they had.
    if (!Lang::instance) return;
    const std::string current = Lang::instance->currentLanguageCode();
    for (LangButton* b : langButtons) {
        if (b->languageCodeSelect == current)
            b->disableMe();
        else
            b->enableMe();
    }
}

void LanguagePanelGUI::ClickCloseMe() {
    node().setActive(false);
    languagePanelSound();
}

}  // namespace tw
