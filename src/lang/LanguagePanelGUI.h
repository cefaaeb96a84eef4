#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/SingleInstance.h"

namespace tw {

class LangButton;

// The language panel (LanguagePanelGUI::instance). Each time it becomes visible, the button
// of the current language is disabled and the others enabled. Scene props: "langButtons"
// (names of the button objects; default: every LangButton under the panel). Its close control
// binds "LanguagePanelGUI.ClickCloseMe".
class LanguagePanelGUI : public SingleInstance<LanguagePanelGUI> {
public:
    void awake() override;
    void onEnable() override;

    // Hides the panel and plays the touch sound.
    void ClickCloseMe();
    // Greys out the button of the current language; runs when the panel shows.
    void refreshButtons();

    std::vector<LangButton*> langButtons;

private:
};

// Through the LanguagePanelHost the scene provides; nothing without one.
void languagePanelSound();
void languageChosenHook();

}  // namespace tw
