// Records nobody could have played are refused, and stored ones are never served as opponents.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <random>

#include "board/rules/BoardSceneData.h"
#include "data/BoardDataFile.h"
#include "seed/BotPlayer.h"
#include "server/DirectSql.h"
#include "server/ServerFixture.h"
#include "service/BoardLimits.h"
#include "service/MoveReplay.h"
#include "service/ReplayCheck.h"

namespace tw::test {
namespace {

// `pairs` pairs, the first after `first` tenths and then one every `step` tenths; the end mark
// `tail` tenths after the last.
std::string paced(int pairs, int first, int step, int tail = 10, int rubies = 15) {
    // Entries read "seconds,score,rubies" and are joined by bars. The opening entry is score 0 at
    // 0.0 s, so paced(2, 15, 15) gives "0.0,0,15|1.5,1,15|3.0,2,15|4.0,END,END".
    std::string out = fmt::format("0.0,0,{}", rubies);
    int t = first;
    for (int i = 1; i <= pairs; ++i, t += step) out += fmt::format("|{}.{},{},{}", t / 10, t % 10, i, rubies);
    // The loop leaves t one step beyond the last pair, so that step is taken back before the tail
    // is added: for two pairs at 15 tenths t ends at 45, and 45 - 15 + 10 = 40 is the end mark.
    t = t - step + tail;
    return out + fmt::format("|{}.{},END,END", t / 10, t % 10);
}

TEST(BoardLimits, PairsAndTimeLinesFollowTheBoardRules) {
    std::string error;
    auto limits = server::BoardLimits::load(error);
    ASSERT_TRUE(limits) << error;
    // Cells of each shape; an odd count gets one more tile.
    const int cells[22] = {56, 34, 44, 49, 72, 58, 48, 64, 64, 76, 40,
                           40, 42, 58, 42, 56, 44, 60, 56, 56, 56, 100};
    auto scene = loadBoardSceneData(boardSceneDataPath(), error);
    ASSERT_TRUE(scene) << error;
    for (int board = 1; board <= 22; ++board) {
        const auto* l = limits->of(board);
        ASSERT_NE(l, nullptr);
        // Half the cells, rounded up for the extra tile: board 4 has 49 cells and so 25 pairs.
        EXPECT_EQ(l->maxPairs, (cells[board - 1] + 1) / 2) << "board " << board;
        // The seconds table is indexed by the board number itself, while cells starts at 0 for
        // board 1. The time line is the table's value less the board number, but at least 60: a
        // value of 70 on board 15 would give 55 and so count as 60.
        const int seconds = scene->challenge.levelNumberOfSeconds[static_cast<std::size_t>(board)] - board;
        EXPECT_EQ(l->timeLineSeconds, std::max(60, seconds)) << "board " << board;
    }
    // Boards run from 1 to 22; the numbers just outside give a null pointer rather than the limits
    // of a neighbour.
    EXPECT_EQ(limits->of(0), nullptr);
    EXPECT_EQ(limits->of(23), nullptr);
}

TEST(ReplayChecks, BotsPlayLikePeopleAndPass) {
    std::string error;
    auto limits = server::BoardLimits::load(error);
    auto scene = loadBoardSceneData(boardSceneDataPath(), error);
    ASSERT_TRUE(limits && scene) << error;
    // One generator with a fixed seed supplies both the deals and the bots' play, so each run
    // starts from the same sequence.
    std::mt19937_64 rng(11);
    for (int bot = 0; bot < 40; ++bot) {
        server::BotStyle style;
        // The forty styles run from 1.6 s a pair to 1.6 + 0.06 * 39 = 3.94 s.
        style.secondsPerPair = 1.6 + 0.06 * bot;
        for (int board = 1; board <= 22; ++board) {
            // The same masked seed goes to the play and to the move check below, which has to work
            // from the same deal to follow the moves.
            const uint64_t seed = rng() & kDealSeedMask;
            auto played = server::playChallengeBoard(*scene, board, style, rng, seed);
            // An empty string means no objection. This check weighs the replay's times and counts
            // against the board's limits, the next one compares the replay with the moves on the
            // deal.
            EXPECT_EQ(server::implausibility(*limits->of(board), played.replay), "") << "board " << board;
            EXPECT_EQ(server::moveMismatch(limits->of(board)->deal, seed, played.replay, played.moves), "")
                << "board " << board;
        }
    }
}

TEST(ReplayChecks, OpponentScoreIsTheLastSampleAtOrBeforeTheTime) {
    const std::string r = "0.0,0,7|1.5,1,7|2.0,2,7|3.1,END,END";
    // At 14 tenths the sample at 1.5 s has not been reached, so the score is still 0; at 15 it
    // counts. The end mark at 31 carries no score, so 2 stands from there on, however late the
    // time.
    const std::vector<std::pair<int, int>> at = {{0, 0},  {14, 0}, {15, 1}, {19, 1},
                                                 {20, 2}, {31, 2}, {500, 2}};
    for (auto [tenths, score] : at) EXPECT_EQ(server::scoreAt(r, tenths), score) << tenths;
}

class ReplayPlausibility : public ServerFixture {
protected:
    // Posts the replay as the account itself, with its own token, so a refusal comes from the
    // record and not from the login.
    Answer record(const Account& a, int board, const std::string& replay) {
        return server->post("/saverecord/" + a.userId,
                            {{"replay_data", replay}, {"chall_index", std::to_string(board)}}, a.token);
    }
};

TEST_P(ReplayPlausibility, ImpossibleRecordsAreRefused) {
    Account a = server->registerUser("speedy_one");
    // Board 1: 28 pairs, a time line of 149 s.
    std::string allAtZero = "0.0,0,15";
    // The scores climb one by one as in a real record; only the times, all 0.0, and the count give
    // it away.
    for (int i = 1; i <= 4999; ++i) allAtZero += fmt::format("|0.0,{},15", i);
    allAtZero += "|0.0,END,END";
    // The ending case has its last pair at 15.0 s and its end mark 155.0 s later, at 170.0 s,
    // beyond 149 + 15 = 164 s. The 0.3 s gaps of the last case are wider than the 0.2 s gap
    // accepted further down, so a lone quick pair passes where a whole run at such a pace does
    // not.
    const std::vector<std::pair<const char*, std::string>> refused = {
        {"4,999 pairs at 0.0 s", allAtZero},
        {"200 pairs in a second", paced(200, 0, 0, 10)},
        {"one pair more than the board holds", paced(29, 15, 15)},
        {"a record of 9,999,999 s", "0.0,0,15|1.5,1,15|9999999.0,END,END"},
        {"past the time line and the bonus", paced(10, 15, 15, 1550)},
        {"999,999,999 rubies", paced(5, 15, 15, 10, 999999999)},
        {"two pairs a tenth apart", "0.0,0,15|1.5,1,15|1.6,2,15|4.0,3,15|6.0,END,END"},
        {"a first pair at once", "0.0,0,15|0.1,1,15|2.0,2,15|4.0,END,END"},
        {"20 pairs at 0.3 s each", paced(20, 3, 3)},
    };
    for (const auto& [what, replay] : refused) {
        EXPECT_TRUE(record(a, 1, replay).refused("Invalid record")) << what;
    }
    // The edges that a person can reach are kept.
    const std::vector<std::pair<const char*, std::string>> kept = {
        {"the whole board at 1.5 s a pair", paced(28, 15, 15)},
        {"the time line and its +15 s", paced(10, 15, 15, 1490)},
        {"a quick pair among slower ones", "0.0,0,15|1.5,1,15|1.7,2,15|4.0,3,15|6.0,END,END"},
        {"a rich player", paced(5, 15, 15, 10, 250000)},
    };
    // These sit at or near the limits: 28 pairs fill board 1, and 15.0 s plus a tail of 149.0 s
    // ends at exactly 164.0 s.
    for (const auto& [what, replay] : kept) {
        Answer got = record(a, 1, replay);
        EXPECT_TRUE(got.ok()) << what << ": " << got.text;
    }
}

TEST_P(ReplayPlausibility, StoredImpossibleRecordsAreNeverServed) {
    Account owner = server->registerUser("old_record");
    Account asker = server->registerUser("new_player");
    ASSERT_TRUE(record(owner, 1, replayOf(3)).ok());
    // Kept to recognise the one record that may still be served after board 1's is spoiled.
    const std::string fair = record(owner, 2, replayOf(3)).data()["record_id"];
    // An older server kept this one: 4,999 pairs at 0.0 s on board 1.
    std::string instant = "0.0,0,15";
    for (int i = 1; i <= 4999; ++i) instant += fmt::format("|0.0,{},15", i);
    instant += "|0.0,END,END";
    // Written straight to the storage, because /saverecord refuses such a replay. The owner's
    // first record is the only one on board 1, so the condition touches no other row.
    execSql(*server, fmt::format("UPDATE records SET replay='{}', score=4999 WHERE board=1", instant));
    // A request for 2 also covers board 1, so a single answer could pass over the spoiled record
    // by chance; sixty in a row must all give the fair one.
    for (int i = 0; i < 60; ++i) {
        Answer got = server->post("/getrecord/" + asker.userId + "/2", {}, asker.token);
        ASSERT_TRUE(got.ok()) << got.text;
        EXPECT_EQ(got.data()["record_id"], fair);
    }
    // Only board 1 asked for: nothing left to serve.
    EXPECT_TRUE(server->post("/getrecord/" + asker.userId + "/1", {}, asker.token)
                    .refused("No opponent found, try again later"));
}

TW_BOTH_STORAGES(ReplayPlausibility);

}  // namespace
}  // namespace tw::test
