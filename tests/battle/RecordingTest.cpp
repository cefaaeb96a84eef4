// The recorded play and its upload: the replay string's clock, which records are sent, the form
// with its fields in order, the account's credential and the pending cups.
#include <gtest/gtest.h>

#include <algorithm>

#include "account/BattleUploads.h"

#include <chrono>
#include <clocale>
#include <locale>
#include <thread>

#include "BattleFixture.h"
#include "CaptureServer.h"
#include "account/wire/FormBody.h"
#include "battle/BattleList.h"

namespace tw {
namespace {

using nlohmann::json;
using test::CaptureServer;

struct RecordingTest : BattleFixture {
    void logIn(const std::string& url, const std::string& userId = "u/42?x") {
        AccountManager& am = *AccountManager::instance;
        AccountManager::isLogined(true);
        am._user.user_id = userId;
        am._user.username = "me";
        AccountManager::accountToken("tok-123");
        am.apiURL = url;
    }
    // Runs frames of no game time until the server saw n requests and their answers are in.
    std::vector<CaptureServer::Request> waitRequests(CaptureServer& s, size_t n) {
        for (int i = 0; i < 500 && s.requests().size() < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (int i = 0; i < 20; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            send({{"cmd", "advance"}, {"frames", 1}, {"seconds", 0}});
            advance(1);
        }
        return s.requests();
    }
    // Fields of a captured form in the order sent.
    static std::vector<std::string> names(const std::string& body) {
        std::vector<std::string> out;
        size_t start = 0;
        while (start <= body.size()) {
            size_t amp = body.find('&', start);
            std::string piece =
                body.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
            out.push_back(piece.substr(0, piece.find('=')));
            if (amp == std::string::npos) break;
            start = amp + 1;
        }
        return out;
    }
    static std::string field(const std::string& body, const std::string& name) {
        auto f = wire::parseFormBody(body);
        auto it = f.find(name);
        return it == f.end() ? "<absent>" : it->second;
    }
    // Removes `pairs` pairs through the real board, then ends the battle.
    void play(int pairs) {
        for (int i = 0; i < pairs; ++i) ASSERT_TRUE(tapAvailablePair());
        gm().processEndBattle();
    }
};

TEST_F(RecordingTest, TheRecordTakesTheClockInTenthsOfGameTime) {
    startMain(2, 1, 5);
    storeSet("ruby_total", 15);
    // A record started now: pairs at 2.5 s, 4.0 s and 6.1 s by the clock, the end at 7.0 s.
    rec().startRecord(0);
    const double gaps[] = {2.45, 1.5, 2.1};
    for (double g : gaps) {
        advanceSeconds(g);
        gm().scoreUp();
    }
    advanceSeconds(0.9);
    rec().endRecord();
    EXPECT_EQ(state()["recorder"]["data"], "0.0,0,15|2.5,1,15|4.0,2,15|6.1,3,15|7.0,END,END");
    rec().endRecord();
    EXPECT_EQ(rec()._data, "0.0,0,15|2.5,1,15|4.0,2,15|6.1,3,15|7.0,END,END") << "one end mark";
}

// A decimal comma in the program's locale (the C++ one; a French C locale where installed).
struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST_F(RecordingTest, TimeDigitsIgnoreTheLocale) {
    std::locale old = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    const bool cFrench = std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr;
    startMain(2, 1, 5);
    storeSet("ruby_total", 3);
    rec().startRecord(0);
    advanceSeconds(12.35);
    gm().scoreUp();
    std::locale::global(old);
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(rec()._data, "0.0,0,3|12.4,1,3") << (cFrench ? "with a French C locale" : "");
}

TEST_F(RecordingTest, WhichRecordsAreSent) {
    CaptureServer server(R"({"errorcode":1,"data":{"record_id":"5"}})");
    struct Case {
        const char* name;
        int mode, level, pairs;
        bool loggedIn, online, sent;
    };
    const Case cases[] = {
        {"challenge level 5", 2, 5, 1, true, true, true},
        {"score 0", 2, 5, 0, true, true, false},
        {"logged out", 2, 5, 1, false, true, false},
        {"offline", 2, 5, 1, true, false, false},
        {"challenge level 23: never started", 2, 23, 1, true, true, false},
    };
    size_t seen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::json a =
            send({{"cmd", "start"}, {"dataDir", dataDir.string()}, {"scene", "Title"}, {"online", c.online}});
        ASSERT_EQ(a["ok"], true) << a;
        advance(1);
        storeSet("game_mode", c.mode);
        storeSet("game_difficulty", 1);
        storeSet("mode_2_1_current_level", c.level);
        send({{"cmd", "load"}, {"scene", "Main"}});
        advance(2);
        logIn(server.url());
        if (!c.loggedIn) AccountManager::isLogined(false);
        for (int i = 0; i < c.pairs; ++i) ASSERT_TRUE(tapAvailablePair());
        rec().endRecord();
        auto got = waitRequests(server, seen + (c.sent ? 1 : 0));
        EXPECT_EQ(got.size(), seen + (c.sent ? 1 : 0));
        if (c.sent) {
            const auto& r = got.back();
            EXPECT_EQ(r.path, "/saverecord/u%2F42%3Fx") << "the id is one path element";
            EXPECT_EQ(r.authorization, "Bearer tok-123");
            EXPECT_EQ(names(r.body), (std::vector<std::string>{"replay_data", "chall_index"}));
            EXPECT_EQ(field(r.body, "replay_data"), rec()._data);
            EXPECT_EQ(field(r.body, "chall_index"), std::to_string(c.level));
        }
        seen = got.size();
    }
}

TEST_F(RecordingTest, BattleUploadCarriesTheResultTheMovesAndThePendingCups) {
    // Every answered battle leaves the store; one the server never answered stays, its cups pending.
    CaptureServer noCups(R"({"errorcode":1,"data":{"record_id":"5"}})");
    CaptureServer withCups(R"({"errorcode":1,"data":{"record_id":"6","weekly_cups":41,"lifetime_cups":90}})");
    const std::string down = "http://127.0.0.1:1/";  // nobody listens: no answer
    struct Case {
        const char* name;
        const char* record;  // the opponent's
        int pairs;
        CaptureServer* server;  // null: the server is down
        const char* result;
        int rewardCups, sentCups, pendingAfter;
    };
    const Case cases[] = {
        {"won by 3, unanswered", "0.0,0,7|40.0,END,END", 3, nullptr, "win", 3, 3, 3},
        {"lost by 1, 3 pending", "0.0,0,7|0.5,1,7|1.0,2,7|40.0,END,END", 1, &noCups, "lose", -2, 1, 3},
        {"tie, cups answered", "0.0,0,7|0.5,1,7|40.0,END,END", 1, &withCups, "win", 0, 0, 0},
    };
    startBattle("", 3, {{"online", true}});
    int wins = 0, losses = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadBattle(c.record, 3);
        logIn(c.server ? c.server->url() : down, "42");
        const size_t before = c.server ? c.server->requests().size() : 0;
        gm().initBattle();
        advanceSeconds(1.05);
        play(c.pairs);
        if (c.server) {
            // The kept battle goes again first (as this one's recorder started), then this one.
            auto got = waitRequests(*c.server, before + 1);
            ASSERT_GE(got.size(), before + 1);
            const std::string& body = got.back().body;
            EXPECT_EQ(names(body),
                      (std::vector<std::string>{"replay_data", "chall_index", "battle_user_id", "battle_username",
                                                "battle_opponent_record_id", "battle_opponent_username",
                                                "battle_result", "battle_cups", "replay_moves"}));
            EXPECT_EQ(field(body, "battle_result"), c.result);
            EXPECT_EQ(field(body, "battle_cups"), std::to_string(c.sentCups));
            EXPECT_EQ(field(body, "battle_user_id"), "42");
            EXPECT_EQ(field(body, "battle_username"), "me");
            EXPECT_EQ(field(body, "battle_opponent_record_id"), "77");
            EXPECT_EQ(field(body, "battle_opponent_username"), "rival");
            EXPECT_EQ(field(body, "chall_index"), "3");
            EXPECT_EQ(field(body, "replay_moves"), rec()._moves);
            ASSERT_TRUE(waitUntil([] { return BattleUploads::inFlight() == 0; }, 15, false, 10));
        } else {
            ASSERT_TRUE(waitUntil([] { return BattleUploads::inFlight() == 0; }, 15, false, 10));
        }
        if (c.server == &noCups) {
            // The kept battle goes again (as it would at the next start or tick) and is answered.
            BattleUploads::sendAll(noCups.url());
            ASSERT_TRUE(waitUntil([] { return BattleUploads::inFlight() == 0; }, 15, false, 10));
            EXPECT_EQ(BattleUploads::kept().size(), 0u);
            EXPECT_EQ(Config::weeklyTmpCupsToSubmit(), 0);
        }
        // One move per pair, at its sample's time.
        EXPECT_EQ(std::count(rec()._moves.begin(), rec()._moves.end(), '|') + 1, c.pairs) << rec()._moves;
        if (c.server != &noCups) {
            EXPECT_EQ(Config::weeklyTmpCupsToSubmit(), c.pendingAfter);
            EXPECT_EQ(BattleUploads::kept().size(), c.pendingAfter != 0 ? 1u : 0u);
        }
        auto item = BattleList::getBattle(0);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->rewardCups, c.rewardCups);
        EXPECT_EQ(item->isWin, std::string(c.result) == "win");
        EXPECT_EQ(item->user_id, "u77");
        (item->isWin ? wins : losses) += 1;
    }
    // The unanswered battle reached the second server later, as it was first sent.
    ASSERT_EQ(noCups.requests().size(), 2u);
    EXPECT_EQ(field(noCups.requests()[1].body, "battle_cups"), "3");
    EXPECT_EQ(field(noCups.requests()[1].body, "battle_result"), "win");
    EXPECT_EQ(Config::numOfWin(), wins);
    EXPECT_EQ(Config::numOfLose(), losses);
    EXPECT_EQ(Config::weeklyCups(), 41);
    EXPECT_EQ(Config::lifetimeCups(), 90);
}

}  // namespace
}  // namespace tw
