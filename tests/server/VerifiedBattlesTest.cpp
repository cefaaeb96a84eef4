// Verified battles against a real server: offers with seeds, moves replayed on the deal, the pace
// of real time (the server's test clock), offers counted once, unplayed offers as losses, and
// matching that serves many owners.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "account/wire/ReplayString.h"
#include "board/rules/BoardSceneData.h"
#include "data/BoardDataFile.h"
#include "seed/BotPlayer.h"
#include "server/BarList.h"
#include "server/BattlePlay.h"
#include "server/ServerFixture.h"
#include "service/BoardLimits.h"
#include "service/MoveReplay.h"

namespace tw::test {
namespace {

const std::string kUnknownBattle = "This battle is unknown to the server";
const std::string kInvalidRecord = "Invalid record";
constexpr int kBoard = 22;

struct Played {
    std::string replay, moves;
    int32_t endTenths = 0;
};

class VerifiedBattles : public ServerFixture {
protected:
    std::vector<std::string> extraArgs() const override { return {"--verified-battles", "--test-clock"}; }

    std::string record(const Account& a, const std::string& replay, int board = kBoard) {
        Answer saved = server->post("/saverecord/" + a.userId,
                                    {{"replay_data", replay}, {"chall_index", std::to_string(board)}}, a.token);
        EXPECT_TRUE(saved.ok()) << saved.text;
        return saved.ok() ? saved.data()["record_id"].get<std::string>() : "";
    }
    // The getrecord answer that offers this record.
    nlohmann::json offer(const Account& p, const std::string& recordId) {
        for (int i = 0; i < 200; ++i) {
            Answer got = server->post("/getrecord/" + p.userId + "/22", {{"ruby", "1"}}, p.token);
            if (got.ok() && got.data()["record_id"] == recordId) return got.data();
        }
        ADD_FAILURE() << "record " << recordId << " never offered";
        return nlohmann::json::object();
    }
    // A legal play of the offer's deal by the game's own rules, `pairs` pairs a second apart.
    Played play(const nlohmann::json& o, int pairs) {
        std::string error;
        static auto scene = loadBoardSceneData(boardSceneDataPath(), error);
        EXPECT_TRUE(scene) << error;
        std::mt19937_64 rng(5);
        server::BotStyle style;
        style.secondsPerPair = 1.0;
        style.spread = 0.01;
        style.stallChance = 0;
        const int board = std::stoi(o["chall_index"].get<std::string>());
        auto rec = server::playChallengeBoard(*scene, board, style, rng, std::stoull(o["deal_seed"].get<std::string>()),
                                              pairs * 10 + 5);
        return {rec.replay, rec.moves, wire::parseReplay(rec.replay)->endTenths};
    }
    Answer upload(const Account& p, const nlohmann::json& o, const std::string& replay,
                  const std::optional<std::string>& moves, bool withOffer = true) {
        FormFields f = {{"replay_data", replay},
                        {"chall_index", o["chall_index"].get<std::string>()},
                        {"battle_user_id", p.userId},
                        {"battle_opponent_record_id", o["record_id"].get<std::string>()},
                        {"battle_result", "win"},
                        {"battle_cups", "1"}};
        if (moves) f.push_back({"replay_moves", *moves});
        if (withOffer) f.push_back({"battle_offer_id", o["offer_id"].get<std::string>()});
        return server->post("/saverecord/" + p.userId, f, p.token);
    }
    void advanceClock(int64_t seconds) {
        Answer a = server->post("/testclock", {{"seconds", std::to_string(seconds)}}, "");
        ASSERT_TRUE(a.ok()) << a.text;
    }
    int64_t weeklyCups(const Account& a) {
        return server->post("/getweeklycups/0/" + a.userId, {}, a.token).data()["me"]["weekly_cups"];
    }
};

TEST_P(VerifiedBattles, OnlyTheMovesOfTheOffersDealCount) {
    Account owner = server->registerUser("owner_one");
    Account p = server->registerUser("player_one");
    const std::string opp = record(owner, replayOf(2));
    const nlohmann::json o = offer(p, opp);
    ASSERT_FALSE(o.value("deal_seed", "").empty()) << o;
    ASSERT_FALSE(o.value("offer_id", "").empty()) << o;
    const Played fair = play(o, 8);
    advanceClock(3 + fair.endTenths / 10 + 1);

    auto samples = splitBars(fair.replay);
    auto moves = splitBars(fair.moves);
    auto onePairMore = samples;
    onePairMore.insert(onePairMore.end() - 1, wire::replaySample(fair.endTenths - 1, 9, 30));
    auto illegal = moves;
    illegal[0] = "0.9,1,1,1,2";
    // Pairs played in another order (each time kept in its place), one the rules do not allow on
    // this deal (on some deals a few pairs could go in any order).
    std::string error;
    auto limits = server::BoardLimits::load(error);
    ASSERT_TRUE(limits) << error;
    const uint64_t seed = std::stoull(o["deal_seed"].get<std::string>());
    std::vector<std::string> outOfOrder;
    for (std::size_t k = 1; k < moves.size() && outOfOrder.empty(); ++k) {
        auto turned = moves;
        std::rotate(turned.begin(), turned.begin() + static_cast<long>(k), turned.end());
        for (std::size_t i = 0; i < moves.size(); ++i)
            turned[i] = moves[i].substr(0, moves[i].find(',')) + turned[i].substr(turned[i].find(','));
        if (!server::moveMismatch(limits->of(kBoard)->deal, seed, fair.replay, joinBars(turned)).empty())
            outOfOrder = turned;
    }
    ASSERT_FALSE(outOfOrder.empty());
    nlohmann::json other = o;
    other["deal_seed"] = std::to_string(std::stoull(o["deal_seed"].get<std::string>()) + 1);
    const Played otherDeal = play(other, 8);
    struct Case {
        const char* what;
        std::string replay;
        std::optional<std::string> moves;
    };
    const std::vector<Case> forged = {
        {"samples claim one pair more than the moves", joinBars(onePairMore), fair.moves},
        {"an illegal pair", fair.replay, joinBars(illegal)},
        {"a pair out of order", fair.replay, joinBars(outOfOrder)},
        {"the moves of another deal", otherDeal.replay, otherDeal.moves},
        {"no moves", fair.replay, std::nullopt},
    };
    for (const Case& c : forged) EXPECT_TRUE(upload(p, o, c.replay, c.moves).refused(kInvalidRecord)) << c.what;
    EXPECT_EQ(weeklyCups(p), 0) << "nothing forged was counted";

    Answer won = upload(p, o, fair.replay, fair.moves);
    ASSERT_TRUE(won.ok()) << won.text;
    EXPECT_EQ(won.data()["weekly_cups"], 6) << "8 pairs against the opponent's 2";
    // The same upload again (a resend): the same record, nothing counted again.
    Answer again = upload(p, o, fair.replay, fair.moves);
    ASSERT_TRUE(again.ok()) << again.text;
    EXPECT_EQ(again.data()["record_id"], won.data()["record_id"]);
    EXPECT_EQ(again.data()["weekly_cups"], 6);
    // Another record on the spent offer: refused; a new offer of the same record is its own ticket.
    const Played less = play(o, 5);
    EXPECT_TRUE(upload(p, o, less.replay, less.moves).refused(kUnknownBattle));
    const nlohmann::json o2 = offer(p, opp);
    EXPECT_NE(o2["offer_id"], o["offer_id"]);
    EXPECT_NE(o2["deal_seed"], o["deal_seed"]) << "a record without a seed is dealt afresh for each offer";
    // The battle's record keeps its deal: whoever meets it is dealt the same board.
    Account q = server->registerUser("player_later");
    const nlohmann::json met = offer(q, won.data()["record_id"]);
    EXPECT_EQ(met["deal_seed"], o["deal_seed"]);
}

TEST_P(VerifiedBattles, ABattleTakesItsTimeAndBattlesOfOneAccountNeverOverlap) {
    Account owner = server->registerUser("owner_two");
    Account p = server->registerUser("player_two");
    const std::string opp = record(owner, replayOf(1));
    const nlohmann::json a = offer(p, opp);
    const nlohmann::json b = offer(p, opp);  // a second offer at the same moment
    const Played pa = play(a, 6), pb = play(b, 6);
    // Uploaded at once: the countdown and 6.x s of play have not passed yet.
    EXPECT_TRUE(upload(p, a, pa.replay, pa.moves).refused(kInvalidRecord));
    // Seconds short of the battle's end, beyond the pace slack and whatever the machine's load
    // adds in real time between the offer and this upload.
    advanceClock(3 + pa.endTenths / 10 - 6);
    EXPECT_TRUE(upload(p, a, pa.replay, pa.moves).refused(kInvalidRecord)) << "still too early";
    advanceClock(6);
    Answer first = upload(p, a, pa.replay, pa.moves);
    ASSERT_TRUE(first.ok()) << first.text;
    // The other offer's battle would have run at the same time.
    EXPECT_TRUE(upload(p, b, pb.replay, pb.moves).refused("Another battle of this account was running then"));
    // An offer taken after the first battle ended opens the next one.
    const nlohmann::json c = offer(p, opp);
    const Played pc = play(c, 6);
    advanceClock(3 + pc.endTenths / 10 + 1);
    Answer second = upload(p, c, pc.replay, pc.moves);
    ASSERT_TRUE(second.ok()) << second.text;
    EXPECT_EQ(second.data()["weekly_cups"], 10);
}

TEST_P(VerifiedBattles, LeftOrEmptyBattlesAndUnplayedOffersAreLosses) {
    Account owner = server->registerUser("owner_three");
    Account p = server->registerUser("player_three");
    const std::string opp = record(owner, replayOf(3));  // pairs at 1.5, 3.0 and 4.5 s
    // Left after 5 s without a pair: uploaded, a loss.
    const nlohmann::json left = offer(p, opp);
    advanceClock(10);
    Answer gone = upload(p, left, "0.0,0,5|5.0,END,END", "");
    ASSERT_TRUE(gone.ok()) << gone.text;
    EXPECT_EQ(gone.data()["weekly_cups"], -2);
    // An offer never played: a loss once its day has passed, counted once.
    const nlohmann::json idle = offer(p, opp);
    advanceClock(3600);
    EXPECT_EQ(weeklyCups(p), -2) << "its day has not passed yet";
    advanceClock(86400);
    EXPECT_EQ(weeklyCups(p), -4);
    EXPECT_EQ(weeklyCups(p), -4) << "counted once";
    const Played late = play(idle, 4);
    EXPECT_TRUE(upload(p, idle, late.replay, late.moves).refused(kUnknownBattle)) << "its ticket has lapsed";
    // The score-0 battle is never served as an opponent.
    Account q = server->registerUser("player_four");
    for (int i = 0; i < 20; ++i) {
        Answer got = server->post("/getrecord/" + q.userId + "/22", {{"ruby", "1"}}, q.token);
        ASSERT_TRUE(got.ok());
        EXPECT_EQ(got.data()["record_id"], opp);
    }
}

TEST_P(VerifiedBattles, TenBattlesMeetAtLeastFiveOpponentsOfASeededServer) {
    server->process().stop();
    ASSERT_EQ(server->seed(20, 3), 0);
    ASSERT_TRUE(server->start(extraArgs()).empty());
    Account p = server->registerUser("newcomer");
    std::set<std::string> met;
    for (int i = 0; i < 10; ++i) {
        Answer got = server->post("/getrecord/" + p.userId + "/22", {{"ruby", "1"}}, p.token);
        ASSERT_TRUE(got.ok()) << got.text;
        EXPECT_FALSE(got.data().value("deal_seed", "").empty()) << "a seeded bot's record keeps its seed";
        met.insert(got.data()["user_id"].get<std::string>());
    }
    EXPECT_GE(met.size(), 5u);
}

TW_BOTH_STORAGES(VerifiedBattles);

}  // namespace
}  // namespace tw::test
