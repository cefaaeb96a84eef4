#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tw::server {

// How the server decides a battle: the player's score against the opponent's score as its replay
// had shown it when the player's record ended; the margin for a win or a tie, -2 for a loss.
struct BattleVerdict {
    std::string result;  // "win" or "lose"
    int32_t cups = 0;
};

BattleVerdict decideBattle(int myScore, int32_t myEndTenths, std::string_view opponentReplay);

}  // namespace tw::server
