#include "menus/SettingUI.h"

#include <utility>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "lang/Lang.h"
#include "lang/LangService.h"
#include "lang/LanguagePanelGUI.h"
#include "lang/Languages.h"
#include "menus/MenuSounds.h"

namespace tw {
TW_REGISTER_CONTROLLER(SettingUI);

std::string SettingUI::languageName(const std::string& code) { return languageDisplayName(code); }

void SettingUI::awake() {
    provide<LanguagePanelHost>(this);
    txtLang = scene().find("txtLang");
    langOptionPanel = scene().find("langOptionPanel");
    scene().bindHandler("SettingUI.ClickShowLangPanel", [this](const ClickEvent&) { ClickShowLangPanel(); });
}

void SettingUI::onEnable() {
    // The language list belongs to this panel: it starts closed each time the panel opens again.
    if (langOptionPanel && std::exchange(_shownBefore, true)) langOptionPanel->setActive(false);
    updateCurrentLangCode();
}

void SettingUI::playLanguagePanelSound() { menuSound::touch(); }

void SettingUI::updateCurrentLangCode() {
    // The language the screen is drawn in: a launch language or the device's may differ from
    // the stored choice until a language button is tapped.
    const std::string code =
        Lang::instance ? Lang::instance->getLangCode() : LangService().currentLanguageCode();
    if (txtLang) txtLang->setText(languageName(code));
}

void SettingUI::ClickShowLangPanel() {
    menuSound::touch();
    if (langOptionPanel) langOptionPanel->setActive(true);
}

}  // namespace tw
