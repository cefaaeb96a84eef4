#pragma once
#include <string>

#include "battle/MatchingPanel.h"
#include "engine/SingleInstance.h"
#include "menus/TitleBackKeyPanel.h"

namespace tw {

// The battle part of the title's mode panel: the way into the battle lobby, and matching at
// once. Not logged in, both lead to the title's account panel. Its object is the mode panel.
//
// Handlers: "SelectModeUI.ClickShow" (opens the panel), "SelectModeUI.ClickLoadBattle",
// "SelectModeUI.ClickBattle", "SelectModeUI.ClickCloseMatching", "SelectModeUI.ClickBack".
// Props: "matchingPanel", "infoTxt", "closeButton" (object names).
class SelectModeUI : public SingleInstance<SelectModeUI>, public TitleBackKeyPanel {
public:
    void ClickShow();
    void ClickLoadBattle();
    void ClickBattle();
    void ClickCloseMatching() { _matching.close(); }
    void showCloseButton() { _matching.showCloseButton(); }
    void onBattleCallBack(bool isSuccess, const std::string& message);
    void ClickBack();
    // The back key: closes the matching panel once its close button shows, else this panel.
    void backKey() override;

    MatchingPanel& matching() { return _matching; }
    const OpponentInfo& opponent() const { return _matching._opponent; }

    void awake() override;

private:
    void _showAccountPanel();
    MatchingPanel _matching;
};

}  // namespace tw
