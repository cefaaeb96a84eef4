#pragma once
#include <array>
#include <string>

#include "battle/MatchingPanel.h"
#include "engine/SingleInstance.h"
#include "play/BattleEndView.h"

namespace tw {

class AvatarLoader;

// The battle result panel (the level controller's "BattleEndUI"): both scores revealed one
// after the other, the winner, the rubies and experience granted here, the cups the recorder
// counted, and the buttons for a new battle (matching without checks) or the lobby.
//
// Handlers: "BattleEndGUI.ClickReplay", "BattleEndGUI.ClickBack", "BattleEndGUI.ClickCloseMatching".
// Props (object names; see assets/scenes/panels/main_battle_end.json): "avatarImgs",
// "usernameTxts", "dollarTxts", "winners" (two each: player, opponent), "moreRubyObject",
// "moreRubyTxt", "expObject", "moreExpTxt", "cupsObject", "moreCupsTxt", "replayButton",
// "matchingPanel", "infoTxt", "closeButton".
class BattleEndGUI : public SingleInstance<BattleEndGUI>, public BattleEndView {
public:
    // Delays of the sequence, in game seconds.
    static constexpr float kMyDollarDelay = 0.5f;
    static constexpr float kOpponentDollarDelay = 1.0f;
    static constexpr float kVerdictDelay = 1.0f;
    static constexpr float kRubyLineDelay = 0.3f;
    static constexpr float kExpLineDelay = 0.6f;
    static constexpr float kCupsLineDelay = 0.9f;

    std::array<AvatarLoader*, 2> avatarImgs{};
    std::array<Node*, 2> usernameTxts{}, dollarTxts{}, winners{};
    Node* moreRubyObject = nullptr;
    Node* moreRubyTxt = nullptr;
    Node* expObject = nullptr;
    Node* moreExpTxt = nullptr;
    Node* cupsObject = nullptr;
    Node* moreCupsTxt = nullptr;
    Node* replayButton = nullptr;
    // Beside the text's panel: the verdict in words (over the title) and why the battle stopped
    // before its time ran out (hidden when it did not).
    Node* titleTxt = nullptr;
    Node* verdictTxt = nullptr;
    Node* reasonTxt = nullptr;

    int _myDollar = 0;
    int _opponentDollar = 0;
    bool _isWinBattle = false;

    void showResult() override;
    void ClickReplay();
    void ClickBack();
    void ClickCloseMatching() { _matching.close(); }
    void showCloseButton() { _matching.showCloseButton(); }
    void onBattleCallBack(bool isSuccess, const std::string& message);

    // Saturday or Sunday by the device's local calendar (no device: a weekday).
    static bool isWeekendToday();

    MatchingPanel& matching() { return _matching; }
    const OpponentInfo& opponent() const { return _matching._opponent; }
    // The verdict step has run (the panel's rewards are granted).
    bool verdictShown() const { return _verdictShown; }

    void awake() override;
    void onEnable() override;

private:
    void _prepare();
    void _showMyDollar();
    void _showOpponentDollar();
    void _showWin();
    void _showLine(Node* line);
    void _playVerdictSound();

    MatchingPanel _matching;
    bool _prepared = false;
    bool _verdictShown = false;
    TimerId _opponentStep = 0;
};

}  // namespace tw
