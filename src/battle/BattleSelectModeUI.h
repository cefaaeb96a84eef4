#pragma once
#include <string>

#include "battle/MatchingPanel.h"
#include "engine/SingleInstance.h"

namespace tw {

// The battle lobby's battle button: matching, with the title's checks (not logged in does
// nothing here: the lobby has no account panel) and the lobby's own failure text.
//
// Handlers: "BattleSelectModeUI.ClickBattle", "BattleSelectModeUI.ClickCloseMatching".
// Props: "matchingPanel", "infoTxt", "closeButton" (object names; see
// assets/scenes/panels/battle_matching.json).
class BattleSelectModeUI : public SingleInstance<BattleSelectModeUI> {
public:
    void ClickBattle();
    void ClickCloseMatching() { _matching.close(); }
    void showCloseButton() { _matching.showCloseButton(); }
    void onBattleCallBack(bool isSuccess, const std::string& message);

    MatchingPanel& matching() { return _matching; }
    const OpponentInfo& opponent() const { return _matching._opponent; }

    void awake() override;

private:
    MatchingPanel _matching;
};

}  // namespace tw
