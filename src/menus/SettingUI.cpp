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
namespace {

// The language panel's sound and its "language chosen" step, wired once for every scene:
// each looks for its scene's controller when it runs.
const bool kLanguageHooks = [] {
    setLanguagePanelSound([] { menuSound::touch(); });
    setLanguageChosenHook([] {
        if (SettingUI::instance) SettingUI::instance->updateCurrentLangCode();
    });
    return true;
}();

}  // namespace

TW_REGISTER_CONTROLLER(SettingUI);

std::string SettingUI::languageName(const std::string& code) { return languageDisplayName(code); }

void SettingUI::awake() {
    txtLang = scene().find("txtLang");
    langOptionPanel = scene().find("langOptionPanel");
    scene().bindHandler("SettingUI.ClickShowLangPanel", [this](const ClickEvent&) { ClickShowLangPanel(); });
}

void SettingUI::onEnable() {
    // The language list belongs to this panel: it starts closed each time the panel opens again.
    if (langOptionPanel && std::exchange(_shownBefore, true)) langOptionPanel->setActive(false);
    updateCurrentLangCode();
}

void SettingUI::updateCurrentLangCode() {
    const std::string code =
        Lang::instance ? Lang::instance->currentLanguageCode() : LangService().currentLanguageCode();
    if (txtLang) txtLang->setText(languageName(code));
}

void SettingUI::ClickShowLangPanel() {
    menuSound::touch();
    if (langOptionPanel) langOptionPanel->setActive(true);
}

}  // namespace tw
