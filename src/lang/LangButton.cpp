#include "lang/LangButton.h"

#include "engine/LaunchOptions.h"
#include "engine/Node.h"
#include "lang/Lang.h"
#include "lang/LanguagePanelGUI.h"

namespace tw {

TW_REGISTER_CONTROLLER(LangButton);

void LangButton::awake() {
    const auto& p = props();
    if (p.is_object() && p.contains("languageCodeSelect") && p["languageCodeSelect"].is_string())
        languageCodeSelect = p["languageCodeSelect"].get<std::string>();
    node().setOnClick([this](Node&) { ClickMe(); });
}

void LangButton::ClickMe() {
    // The player's choice replaces a language given at launch, or the tap would change nothing.
    LaunchOptions::language.clear();
    if (Lang* lang = Lang::instance) {
        lang->setCurrentLanguageCode(languageCodeSelect);
        lang->_initLang();
        lang->updateGUILang();
    } else {
        LangService().setCurrentLanguageCode(languageCodeSelect);  // later scenes still get it
    }
    languagePanelSound();
    if (LanguagePanelGUI::instance) LanguagePanelGUI::instance->ClickCloseMe();
    languageChosenHook();
}

void LangButton::disableMe() { node().setInteractable(false); }

void LangButton::enableMe() { node().setInteractable(true); }

}  // namespace tw
