/*
 * Settles a battle by comparing scores at the player's end time.
 */
#include "service/BattleVerdict.h"

#include "service/ReplayCheck.h"

namespace tw::server {

BattleVerdict decideBattle(int myScore, int32_t myEndTenths, std::string_view opponentReplay) {
    const int theirs = opponentScoreAtEnd(opponentReplay, myEndTenths);
    // Equal scores win 0 cups; 50 against 30 wins 20.
    if (myScore >= theirs) return {"win", myScore - theirs};
    return {"lose", -2};
}

}  // namespace tw::server
