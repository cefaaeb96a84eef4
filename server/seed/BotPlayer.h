#pragma once
#include <cstdint>
#include <random>
#include <string>

#include "board/rules/BoardSceneData.h"

namespace tw::server {

// How one bot plays: its pace and how often it stops to look for a pair.
struct BotStyle {
    double secondsPerPair = 2.5;  // median thinking time for a pair
    double spread = 0.45;         // log-normal spread of that time
    double stallChance = 0.08;    // chance that a pair takes a long search
    int rubies = 30;              // shown beside its score
};

// A replay string, its moves and its score.
struct BotRecord {
    std::string replay;
    std::string moves;
    int score = 0;
};

// Plays challenge board `board` (1 ... 22) with the game's own board rules (dealing, the
// connection search, reshuffles) on the battle deal of `dealSeed`, at a human pace drawn from the
// style, until the board is empty or its time line runs out. The record has the recorder's
// format: "0.0,0,R", one sample per pair, "T,END,END". A battle also ends at `endTenths` (when
// above 0): the moment the opponent's record runs out.
BotRecord playChallengeBoard(const BoardSceneData& scene, int board, const BotStyle& style,
                             std::mt19937_64& rng, uint64_t dealSeed, int endTenths = 0);

}  // namespace tw::server
