#pragma once
#include <array>

#include "account/AccountRecords.h"
#include "engine/Node.h"
#include "engine/SingleInstance.h"
#include "engine/Timers.h"

namespace tw {

// The battle start panel: both names and a countdown of three seconds of game time, after which
// the level controller's initBattle() starts the clock, the record and the opponent's replay.
//
// Props: "usernameTxts" (two object names: player, opponent), "countdownTxt".
class BattleStartUI : public SingleInstance<BattleStartUI> {
public:
    std::array<Node*, 2> usernameTxts{};
    Node* countdownTxt = nullptr;
    int _count = 3;
    OpponentInfo _opponent;

    void awake() override;
    void start() override;

private:
    void _countDown();
    TimerId _timer = 0;
};

}  // namespace tw
