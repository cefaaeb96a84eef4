// A seeded level played to the end must give the same sequence every time: the deal, the pairs
// found, the shifting and every reshuffle depend on nothing but the seed.
#include <gtest/gtest.h>

#include "board/BoardSolver.h"
#include "board/NullBoardHost.h"
#include "board/PicBoard.h"

namespace tw {
namespace {

// Counts calls out of the board. A reshuffle is recognised by playCollectDiamond(), and
// outOfTime() counts as a win whatever its arguments are.
struct Recorder : NullBoardHost {
    int scored = 0, reshuffles = 0, wins = 0, battleEnds = 0;
    void scoreUp() override { ++scored; }
    void playCollectDiamond() override { ++reshuffles; }
    void outOfTime(bool, bool) override { ++wins; }
    void processEndBattle() override { ++battleEnds; }
};

uint64_t fnv(uint64_t h, int64_t v) {
    for (int i = 0; i < 8; ++i) {
        // Takes the value byte by byte from the lowest up, always eight bytes, so the result does
        // not depend on the machine's byte order.
        h ^= static_cast<uint64_t>(v >> (8 * i)) & 0xff;
        h *= 1099511628211ull;
    }
    return h;
}

struct Replay {
    uint64_t hash = 14695981039346656037ull;
    int pairs = 0, reshuffles = 0;
};

// Plays the first pair found until no tile is left. The hash takes in the deal, then the
// coordinates of each pair and the whole grid after each match, so a difference in shifting or
// reshuffling changes it too.
Replay play(uint64_t seed, int mode, int level, int maxPic) {
    Recorder host;
    host.gameMode = mode;
    host.currentLevel = level;
    host.maxPic = maxPic;
    ChallengeTables tables;
    PicBoardChallenge shapes(tables, host);
    if (mode >= 2) host.challenge = &shapes;
    Random rng(seed);
    PicBoard board(BoardTemplate{}, host, rng);
    board.start();
    Replay r;
    for (int32_t k : board._picInfos.cells()) r.hash = fnv(r.hash, k);
    while (board._isRemainPics()) {
        auto pair = findJoinablePair(board._picInfos);
        // Keeps a board without a move from looping forever.
        if (!pair) break;
        board.tryMatch(int(pair->first.x), int(pair->first.y), int(pair->second.x), int(pair->second.y));
        for (float v : {pair->first.x, pair->first.y, pair->second.x, pair->second.y})
            r.hash = fnv(r.hash, int(v));
        for (int32_t k : board._picInfos.cells()) r.hash = fnv(r.hash, k);
        ++r.pairs;
    }
    EXPECT_EQ(host.scored, r.pairs);
    EXPECT_EQ(host.wins + host.battleEnds, 1);
    // Mode 3 ends through processEndBattle(), the other modes through outOfTime(), and the line
    // above demands exactly one such call.
    EXPECT_EQ(host.battleEnds, mode == 3 ? 1 : 0);
    r.reshuffles = host.reshuffles;
    return r;
}

TEST(BoardReplay, ASeededLevelPlaysTheSameEveryTime) {
    struct Case {
        int mode, level, maxPic, pairs;
        uint64_t hash;
    };
    // 56 pairs are 112 tiles, and shape 4 gives 25 from its 50. The hashes are pinned results: a
    // change to the order of random draws, the search or the shifting makes them differ even when
    // two runs still agree.
    const std::vector<Case> cases = {
        {0, 1, 35, 56, 11084732205876950341ull},  // one reshuffle on the way
        {0, 13, 24, 56, 7701486101227180297ull}, {0, 16, 24, 56, 13865449802166558501ull},
        {2, 4, 24, 25, 17551368383200853029ull}, {3, 22, 30, 50, 11301862755769769121ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " level " << c.level);
        const Replay a = play(2024, c.mode, c.level, c.maxPic);
        const Replay b = play(2024, c.mode, c.level, c.maxPic);
        EXPECT_EQ(a.hash, b.hash);
        EXPECT_EQ(a.pairs, c.pairs);
        EXPECT_EQ(a.hash, c.hash) << "hash " << a.hash << " reshuffles " << a.reshuffles;
        EXPECT_NE(play(2025, c.mode, c.level, c.maxPic).hash, a.hash);
    }
}

}  // namespace
}  // namespace tw
