#pragma once
#include "board/rules/BattleDeal.h"
#include <array>
#include <optional>
#include <string>

// What the board rules allow on each challenge board: the one place where the server reads the
// game's board library.
namespace tw::server {

struct BoardLimit {
    int maxPairs = 0;         // tiles the board deals, halved
    int timeLineSeconds = 0;  // the easiest difficulty's time line
    BattleDealSpec deal;      // how a battle on this board is dealt from its seed
};

class BoardLimits {
public:
    static constexpr int kBoards = 22;

    // From the game's board scene data (assets/scenes/board.json); nullopt with error set when
    // the file cannot be read.
    static std::optional<BoardLimits> load(std::string& error);

    // Board 1 ... 22; nullptr for any other number.
    const BoardLimit* of(int board) const;

private:
    std::array<BoardLimit, kBoards + 1> _limits{};
};

}  // namespace tw::server
