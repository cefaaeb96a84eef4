/*
 * Gives the driver two JSON snapshots: the matching panel of whichever battle screen exists, and
 * the battle result panel. Both providers look up the screens' instances at query time and answer
 * null when there is none. The matching fields come from MatchingPanel::driverState, to which the
 * screen's name is added.
 */
#include "battle/MatchingDriverState.h"

#include <nlohmann/json.hpp>

#include "battle/BattleEndGUI.h"
#include "battle/BattleSelectModeUI.h"
#include "battle/SelectModeUI.h"
#include "engine/Driver.h"

namespace tw {

namespace {

// Visibility and text are reported separately, so a hidden line still shows the text it holds.
nlohmann::json rewardLineState(const Node* line, const Node* text) {
    return {{"visible", nodeVisible(line)}, {"text", text ? text->plainText() : std::string()}};
}

std::string shownTextOf(const Node* n) { return n ? n->plainText() : std::string(); }

}  // namespace

void registerMatchingDriverState() {
    // Guards both registrations together, so later calls add nothing.
    static bool done = false;
    if (done) return;
    done = true;
    Driver::addStateProvider("matching", []() -> nlohmann::json {
        nlohmann::json m;
        // The first instance found wins, in this order, and "screen" says which one it was;
        // "modePanel" exists for SelectModeUI alone.
        if (SelectModeUI* t = SelectModeUI::instance) {
            m = t->matching().driverState();
            m["screen"] = "SelectModeUI";
            m["modePanel"] = t->node().isVisible();
        } else if (BattleSelectModeUI* l = BattleSelectModeUI::instance) {
            m = l->matching().driverState();
            m["screen"] = "BattleSelectModeUI";
        } else if (BattleEndGUI* e = BattleEndGUI::instance) {
            m = e->matching().driverState();
            m["screen"] = "BattleEndGUI";
        } else {
            return nullptr;
        }
        return m;
    });
    Driver::addStateProvider("battleEnd", []() -> nlohmann::json {
        BattleEndGUI* e = BattleEndGUI::instance;
        if (!e) return nullptr;
        // The result panel is reported even while hidden, with "shown" false. "verdict" stays null
        // until verdictShown() is true, so an undecided result is not read as "lose".
        return {{"shown", e->node().isVisible()},
                {"names", {shownTextOf(e->usernameTxts[0]), shownTextOf(e->usernameTxts[1])}},
                {"dollars", {shownTextOf(e->dollarTxts[0]), shownTextOf(e->dollarTxts[1])}},
                {"winners", {nodeVisible(e->winners[0]), nodeVisible(e->winners[1])}},
                {"verdict", e->verdictShown() ? nlohmann::json(e->_isWinBattle ? "win" : "lose") : nlohmann::json()},
                {"ruby", rewardLineState(e->moreRubyObject, e->moreRubyTxt)},
                {"exp", rewardLineState(e->expObject, e->moreExpTxt)},
                {"cups", rewardLineState(e->cupsObject, e->moreCupsTxt)},
                {"replayButton", nodeVisible(e->replayButton)}};
    });
}

}  // namespace tw
