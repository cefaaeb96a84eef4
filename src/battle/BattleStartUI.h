#pragma once
#include <array>

#include "account/AccountRecords.h"
#include "engine/Node.h"
#include "engine/SingleInstance.h"
#include "engine/Timers.h"
#include "play/LevelObserver.h"

namespace tw {

class AvatarLoader;

// The battle start panel: both players (avatar and name) and a countdown of three seconds of game time, after which
// the level controller's initBattle() starts the clock, the record and the opponent's replay.
//
// Props: "avatarImgs", "usernameTxts" (two object names each: player, opponent), "countdownTxt".
class BattleStartUI : public SingleInstance<BattleStartUI>, public LevelObserver {
public:
    std::array<AvatarLoader*, 2> avatarImgs{};
    std::array<Node*, 2> usernameTxts{};
    Node* countdownTxt = nullptr;
    int _count = 3;
    OpponentInfo _opponent;

    void awake() override;
    void start() override;
    // LevelObserver: the player left during the countdown.
    void stopCountdown() override;

private:
    void _countDown();
    TimerId _timer = 0;
};

}  // namespace tw
