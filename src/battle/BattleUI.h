#pragma once
#include <array>

#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/SingleInstance.h"
#include "play/LevelObserver.h"

namespace tw {

// The battle display: both players' names, rubies and scores. The player's score is drawn in
// winColor while not behind the opponent, else in loseColor.
//
// Props: "usernameTxts", "rubyTxts", "dollarTxts" (two object names each: player, opponent),
// "winColor", "loseColor" ("#RRGGBBAA").
class BattleUI : public SingleInstance<BattleUI>, public LevelObserver {
public:
    std::array<Node*, 2> usernameTxts{}, rubyTxts{}, dollarTxts{};
    Color winColor{0x4C, 0xAF, 0x50, 0xFF}, loseColor{0xE5, 0x39, 0x35, 0xFF};

    // The display when it is there and shown, else nullptr.
    static BattleUI* shownInstance();

    void updateUsername();
    void setMyDollar(int dl) override;
    void setOpponentDollar(int dl);
    void setMyRuby(int rb) override;
    void setOpponentRuby(int rb);
    void updateMyColor();

    // The scores as the two texts show them (0 for a text that does not read).
    int shownDollar(int who) const;

    void awake() override;
    void onEnable() override;
};

}  // namespace tw
