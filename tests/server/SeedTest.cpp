// `twinline-server seed`: bots with recorded plays of every board, played by the game's rules.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <pqxx/pqxx>
#include <set>

#include "account/wire/ReplayString.h"
#include "server/ServerFixture.h"

namespace tw::test {
namespace {

// Reads the seeded records directly from the storage, since the server hands out just one opponent
// at a time.
class Seed : public ServerFixture {
protected:
    // (board, owner's name, replay) of every seeded record.
    std::vector<std::tuple<int, std::string, std::string>> records() {
        std::vector<std::tuple<int, std::string, std::string>> out;
        const char* sql = "SELECT r.board, u.username, r.replay FROM records r JOIN users u ON u.uid = r.uid";
        if (GetParam() == "sqlite") {
            sqlite3* db = nullptr;
            // Opened read-only, because the server is still running on the same file.
            sqlite3_open_v2((server->dataDir() + "/twinline.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW) {
                // The text is copied into strings here, as SQLite's pointers last only until the
                // next step or finalize.
                out.emplace_back(sqlite3_column_int(st, 0),
                                 reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                                 reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
            }
            sqlite3_finalize(st);
            sqlite3_close(db);
        } else {
            pqxx::connection conn(server->pgConninfo());
            pqxx::nontransaction t(conn);
            for (const auto& r : t.exec(sql)) out.emplace_back(r[0].as<int>(), r[1].c_str(), r[2].c_str());
        }
        return out;
    }
};

TEST_P(Seed, BotsGiveOpponentsOnEveryBoardAtAHumanPace) {
    ASSERT_EQ(server->seed(3, 42), 0);
    Account player = server->registerUser("first_player");
    // A request for n boards may be answered with a record of any board from 1 to n, so the test
    // checks an upper bound and not an exact board.
    for (int boards = 1; boards <= 22; ++boards) {
        Answer got = server->post("/getrecord/" + player.userId + "/" + std::to_string(boards),
                                  {{"ruby", "30"}}, player.token);
        ASSERT_TRUE(got.ok()) << boards << ": " << got.text;
        EXPECT_LE(std::stoi(got.data()["chall_index"].get<std::string>()), boards);
        EXPECT_TRUE(wire::parseReplay(got.data()["replay_data"].get<std::string>()));
    }

    std::set<int> boards;
    std::set<std::string> bots;
    double gaps = 0;
    int pairs = 0;
    for (const auto& [board, name, replay] : records()) {
        auto summary = wire::parseReplay(replay);
        ASSERT_TRUE(summary) << replay;
        ASSERT_GT(summary->score, 0);
        boards.insert(board);
        bots.insert(name);
        // Sums whole playing times in seconds, the tail up to the end mark included; divided by
        // all pairs below, this gives the average pace over every record.
        gaps += summary->endTenths / 10.0;
        pairs += summary->score;
        // No pair faster than a person taps twice.
        float last = 0;
        std::size_t pos = 0;
        // Each bar starts an entry, and stof stops at the comma after its time. The opening entry
        // has no bar before it, so its 0.0 is the starting value of last.
        while ((pos = replay.find('|', pos)) != std::string::npos) {
            const float t = std::stof(replay.substr(pos + 1));
            // The end mark is no pair and may follow sooner: in "0.0,0,7|1.5,1,7|2.0,END,END" the
            // gap of 1.5 s is checked, the 0.5 s before END is not.
            if (replay.compare(replay.find(',', pos + 1) + 1, 3, "END") != 0) {
                // Times are written in tenths, and the difference of two floats can fall just
                // short of 0.6, hence the slightly lower bound.
                EXPECT_GE(t - last, 0.59f) << replay;
            }
            last = t;
            // Steps past this bar, or the search would find it again for ever.
            ++pos;
        }
    }
    EXPECT_EQ(boards.size(), 22u);
    EXPECT_EQ(bots.size(), 3u);
    const double secondsPerPair = gaps / pairs;
    EXPECT_GT(secondsPerPair, 1.0);
    EXPECT_LT(secondsPerPair, 8.0);

    // Bots are opponents, never accounts anyone logs in to.
    const std::string botName = *bots.begin();
    for (const char* pass : {"!bot", "", "password"}) {
        EXPECT_TRUE(server->post("/login/1", {{"username", botName}, {"user_pass", pass}})
                        .refused("Wrong user name or password"));
    }
}

// The bots battle each other when seeded, so a person's first look at the weekly ranking shows
// rows; the same seed seeds the same week.
TEST_P(Seed, BotsBattleSoTheWeeklyRankingHasRowsTheSameForTheSameSeed) {
    // Takes the server as an argument so that two servers can be asked in the same way. It
    // registers a player on each, which must succeed before the ranking can be read with that
    // player's token.
    auto standings = [](LiveServer& s) {
        Account player = s.registerUser("first_player");
        Answer got = s.post("/getweeklycups/0/" + player.userId, {}, player.token);
        EXPECT_TRUE(got.ok()) << got.text;
        // A player who has just registered has fought no battles and is unranked, which shows as
        // rank 0.
        EXPECT_EQ(got.data()["me"]["rank"], 0);
        std::vector<std::pair<std::string, int64_t>> rows;
        for (const auto& row : got.data()["rows"])
            rows.emplace_back(row["username"].get<std::string>(), row["weekly_cups"].get<int64_t>());
        return rows;
    };
    ASSERT_EQ(server->seed(20, 42), 0);
    const auto rows = standings(*server);
    ASSERT_GE(rows.size(), 2u);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_GE(rows[i].second, 50) << rows[i].first;  // below the minimum nobody ranks
        if (i > 0) {
            // Rows come with the most cups first; equal cups may stand next to each other.
            EXPECT_LE(rows[i].second, rows[i - 1].second);
        }
    }

    // A second server with its own data, seeded with the same count and number. The rows are
    // compared in order, names and cups alike, so a changed tie order would fail too.
    LiveServer again(GetParam());
    ASSERT_EQ(again.start(), "");
    ASSERT_EQ(again.seed(20, 42), 0);
    EXPECT_EQ(standings(again), rows);
}

TW_BOTH_STORAGES(Seed);

}  // namespace
}  // namespace tw::test
