#pragma once
#include <cstdint>
#include <string>

#include "engine/Node.h"
#include "engine/SingleInstance.h"
#include "lang/LanguagePanelHost.h"

namespace tw {

// The settings panel's language row (SettingUI::instance): the current language's name and
// the entry to the language list. Sits on the settings panel; finds "txtLang" and
// "langOptionPanel" by name. Binds "SettingUI.ClickShowLangPanel".
class SettingUI : public SingleInstance<SettingUI>, public LanguagePanelHost {
public:
    void awake() override;
    void onEnable() override;

    // txtLang = the name of the text service's current language code ("English" for any
    // code that is none of the five). Runs whenever the panel becomes visible.
    void updateCurrentLangCode();
    // Touch sound, open the language list.
    void ClickShowLangPanel();

    // The language panel inside this one: the menus' touch sound; the new language's name.
    void playLanguagePanelSound() override;
    void onLanguageChosen() override { updateCurrentLangCode(); }

    // The name the panel shows for a language code.
    static std::string languageName(const std::string& code);

    Node* langOptionPanel = nullptr;
    Node* txtLang = nullptr;

private:
    bool _shownBefore = false;
};

}  // namespace tw
