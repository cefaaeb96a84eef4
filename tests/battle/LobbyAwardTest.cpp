// The weekly award in the lobby: what an answer pays and shows, and, against a real
// twinline-server, that an award reaches the player once.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <future>

#include "net/LazyLocalServer.h"
#include "LobbyFixture.h"
#include "account/AccountManager.h"
#include "platform/server/LocalServer.h"
#include "state/Config.h"

namespace tw {
namespace {

// Feeds weekly-cups answers to the lobby and checks the ruby total, the award panel and the
// per-band counters in the store. The first tests hand made-up JSON straight to the handler's
// callback. The last one registers a player on a local server, plants two awards in its database
// and lets the lobby ask by itself. The lobby has to be loaded before handler() is used, since
// that returns the loaded scene's instance.
struct LobbyAwardTest : LobbyFixture {
    int band(int rank) { return storeInt(Config::weeklyAwardKey(rank)); }
};

std::string answerWith(const nlohmann::json& data) { return nlohmann::json{{"errorcode", 1}, {"data", data}}.dump(); }

TEST_F(LobbyAwardTest, TwoRewardsAddUpAndTheLastRankIsShown) {
    startWith();
    storeSet("ruby_total", 5);
    loadLobby();
    sounds();
    const std::string answer = answerWith(
        {{"rewards", {{{"reward_rubies", 30}, {"reward_rank", 2}}, {{"reward_rubies", 10}, {"reward_rank", 15}}}},
         {"weekly_cups_id", "2026-W51"}});
    // The first argument marks the answer as fresh, and a stored one would pay nothing. The
    // rewards add up, 5 + 30 + 10 = 45, but the rank shown is that of the last reward, 15, not the
    // better 2.
    handler()._onBattleWeeklyCupsCallback(true, answer);
    EXPECT_EQ(storeInt("ruby_total"), 45);
    nlohmann::json l = lobby();
    EXPECT_EQ(l["rubies"], "45");
    EXPECT_EQ(l["award"], nlohmann::json({{"rubies", "40"}, {"rank", "15th"}, {"week", "[2026-W51]"}}));
    EXPECT_EQ(l["openPanels"], nlohmann::json({"rewardValuePanel"}));
    EXPECT_TRUE(contains(sounds(), "catchedDiamond"));
    // One award each in the bands 2 to 3 and 11 to 20.
    struct Band {
        int rank;
        int count;
    };
    // Each rank here stands for its whole band, so the zeros show that no neighbouring band was
    // counted as well.
    for (const Band& b : {Band{1, 0}, Band{2, 1}, Band{5, 0}, Band{15, 1}, Band{25, 0}, Band{80, 0}})
        EXPECT_EQ(band(b.rank), b.count) << "rank " << b.rank;
    click("rewardValueCloseBtn");
    EXPECT_FALSE(visible("rewardValuePanel"));
}

TEST_F(LobbyAwardTest, AnswersThatPayNothing) {
    struct Case {
        const char* what;
        bool fresh;
        std::string answer;
    };
    const nlohmann::json oneReward = {{"rewards", {{{"reward_rubies", 30}, {"reward_rank", 2}}}},
                                      {"weekly_cups_id", "2026-W51"}};
    // The last case mixes one fault per element: a negative amount, an amount given as a string, a
    // fractional rank, an amount above the 32-bit int range and an element that is no object. If
    // one of them paid, the total would move and the case would fail.
    const std::vector<Case> cases = {
        {"a stored answer", false, answerWith(oneReward)},
        {"no rewards", true, answerWith({{"weekly_cups_id", "2026-W51"}, {"legends", nlohmann::json::array()}})},
        {"empty rewards", true, answerWith({{"rewards", nlohmann::json::array()}})},
        {"no JSON", true, "<html>"},
        {"no data", true, R"({"errorcode":1})"},
        {"rewards of the wrong kind", true,
         answerWith({{"rewards", {{{"reward_rubies", -30}, {"reward_rank", 2}},
                                  {{"reward_rubies", "30"}, {"reward_rank", 2}},
                                  {{"reward_rubies", 30}, {"reward_rank", 2.5}},
                                  {{"reward_rubies", 5000000000LL}, {"reward_rank", 1}},
                                  "30"}}})},
    };
    startWith();
    loadLobby();
    // The lobby is loaded once and the cases run one after another, so the total has to stay at
    // this value through the whole loop.
    const int before = storeInt("ruby_total");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        handler()._onBattleWeeklyCupsCallback(c.fresh, c.answer);
        EXPECT_EQ(storeInt("ruby_total"), before);
        EXPECT_EQ(lobby()["openPanels"], nlohmann::json::array());
        for (int rank : {1, 2, 5, 15, 25, 80}) EXPECT_EQ(band(rank), 0) << rank;
    }
}

TEST_F(LobbyAwardTest, RanksShowWithTheirEnglishSuffix) {
    startWith();
    loadLobby();
    // 11, 12, 13 and 111 take "th" although they end in 1, 2 or 3, so the last two digits decide.
    // 103 ends in 03 and keeps "rd".
    const std::pair<int, const char*> cases[] = {{1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},
                                                 {11, "11th"}, {12, "12th"}, {13, "13th"}, {21, "21st"},
                                                 {22, "22nd"}, {103, "103rd"}, {111, "111th"}};
    for (auto [rank, shown] : cases) {
        handler().setAwardInfo(7, rank, "w");
        EXPECT_EQ(lobby()["award"]["rank"], shown);
    }
    // The week id comes from the server: drawn as it is.
    handler().setAwardInfo(7, 1, "<color=#FF0000FF>x</color>");
    EXPECT_EQ(lobby()["award"]["week"], "[<color=#FF0000FF>x</color>]");
}

// ---- against a real server

struct ServerEnv : test::LazyLocalServer {
    using LazyLocalServer::LazyLocalServer;
    // Two weeks' awards of one player, as the server's own summing up leaves them.
    void addAwards(const std::string& userId) {
        // The rows go straight into the server's database file through a second connection.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir() / "twinline.db").c_str(), &db), SQLITE_OK);
        // The server may hold a lock on the same file, so a statement waits up to 5 s for it
        // instead of failing at once with a busy error.
        sqlite3_busy_timeout(db, 5000);
        const char* sql =
            "INSERT INTO awards(week, uid, rank, rubies) SELECT 2900, uid, 2, 30 FROM users WHERE user_id = ?1;"
            "INSERT INTO awards(week, uid, rank, rubies) SELECT 2901, uid, 15, 10 FROM users WHERE user_id = ?1;";
        const char* tail = sql;
        // sqlite3_prepare_v2 compiles only the first statement of the text and moves tail behind
        // it. The first pass therefore inserts week 2900, the second week 2901, and the loop ends
        // at the closing null character.
        while (tail && *tail) {
            sqlite3_stmt* st = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db, tail, -1, &st, &tail), SQLITE_OK) << sqlite3_errmsg(db);
            // SQLite gives a null statement when only blanks or comments are left.
            if (!st) break;
            sqlite3_bind_text(st, 1, userId.c_str(), -1, SQLITE_TRANSIENT);
            EXPECT_EQ(sqlite3_step(st), SQLITE_DONE) << sqlite3_errmsg(db);
            // An INSERT from a SELECT that finds no user also ends with SQLITE_DONE, so only the
            // count of changed rows proves that the player exists.
            EXPECT_EQ(sqlite3_changes(db), 1);
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
    }
};

ServerEnv* g_lobbyServer = test::LazyLocalServer::add<ServerEnv>("tw_lobby_server_", 0);

TEST_F(LobbyAwardTest, TheServersAwardIsPaidAtTheFirstVisitAndNeverAgain) {
    const std::string url = g_lobbyServer->url();
    ASSERT_FALSE(url.empty()) << "no twinline-server";
    startWith({{"server", url}, {"online", true}});
    AccountManager& am = *AccountManager::instance;
    // -1 means no answer yet, and the callback turns it into 0 or 1. The callback holds a
    // reference to this local.
    int registered = -1;
    am.onRegister = [&registered](bool ok, const nlohmann::json&, const std::string&) { registered = ok; };
    const std::string name = "lobby" + std::to_string(::getpid() % 100000);
    am.registerUser(name, "secret-pass", name + "@example.com", "");
    // Waiting for the requests in flight as well keeps the rest of the registration from
    // overlapping with the lobby's own request.
    ASSERT_TRUE(waitFor([&] { return registered != -1 && am.requestsInFlight() == 0; }));
    ASSERT_EQ(registered, 1);
    // The insert looks the player up by the id the server gave, so it has to follow the
    // registration and come before the lobby first asks.
    g_lobbyServer->addAwards(am.getUserID());
    storeSet("ruby_total", 30);
    const int before = 30;

    loadLobby();
    // Both awards arrive in one answer and count as one payment of 30 + 10 rubies.
    ASSERT_TRUE(waitFor([&] { return lobby()["awardsPaid"] == 1; }));
    nlohmann::json l = lobby();
    EXPECT_EQ(storeInt("ruby_total"), before + 40);
    EXPECT_EQ(l["award"]["rubies"], "40");
    EXPECT_EQ(l["award"]["rank"], "15th");
    EXPECT_TRUE(contains(l["openPanels"], "rewardValuePanel"));
    EXPECT_EQ(storeInt(Config::weeklyAwardKey(2)), 1);
    EXPECT_EQ(storeInt(Config::weeklyAwardKey(15)), 1);

    // The next visit within the client's spacing gets the stored answer, rewards and all: no pay.
    loadLobby();
    advance(5);
    // The count belongs to the current visit: it was 1 on the first and starts again at 0 here.
    EXPECT_EQ(lobby()["awardsPaid"], 0);
    // Past the spacing the server answers afresh, without the awards it has delivered.
    storeSet("last_send_battle", 0);
    // Taken before the load, so that a change in the stored text shows that the new answer has
    // arrived. Without this the checks below could pass before the server had replied.
    const std::string stored = storeString("last_weekly_cups_info");
    loadLobby();
    ASSERT_TRUE(waitFor([&] { return am.requestsInFlight() == 0 && storeString("last_weekly_cups_info") != stored; }));
    advance(2);
    EXPECT_EQ(lobby()["awardsPaid"], 0);
    EXPECT_EQ(lobby()["openPanels"], nlohmann::json::array());
    EXPECT_EQ(storeInt("ruby_total"), before + 40);
    EXPECT_EQ(storeInt(Config::weeklyAwardKey(2)), 1);
}

}  // namespace
}  // namespace tw
