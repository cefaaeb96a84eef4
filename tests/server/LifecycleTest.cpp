// The process itself: flags, a clean stop on SIGTERM, and no answered write lost to kill -9.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "server/ServerFixture.h"

namespace tw::test {
namespace {

// Runs the server with these arguments until it exits, and returns what it wrote to a temporary
// file; status receives the result of runCommand. It suits only command lines that end by
// themselves.
std::string runServer(const std::vector<std::string>& args, int& status) {
    char name[] = "/tmp/twinline-server-cli-XXXXXX";
    // mkstemp replaces the XXXXXX in place, which is why name is a writable array. Only the name
    // is needed, so the descriptor is closed at once.
    int fd = mkstemp(name);
    close(fd);
    std::vector<std::string> argv{ServerProcess::executable()};
    argv.insert(argv.end(), args.begin(), args.end());
    status = runCommand(argv, name);
    std::ifstream in(name);
    std::stringstream ss;
    ss << in.rdbuf();
    unlink(name);
    return ss.str();
}

TEST(ServerCommandLine, HelpVersionAndBadFlags) {
    int status = -1;
    std::string help = runServer({"--help"}, status);
    EXPECT_EQ(status, 0);
    for (const char* flag : {"--data-dir", "--listen", "--storage", "--pg", "--version", "seed"}) {
        EXPECT_NE(help.find(flag), std::string::npos) << flag;
    }
    // TWINLINE_VERSION is a string literal that the compiler joins to the text before it, so the
    // output must name the very version the tests were built with.
    EXPECT_NE(runServer({"--version"}, status).find("twinline-server " TWINLINE_VERSION), std::string::npos);
    EXPECT_EQ(status, 0);

    // Each entry is a whole command line that must fail. Port 70000, for example, lies above the
    // highest TCP port, 65535.
    const std::vector<std::vector<std::string>> bad = {
        {"--storage", "mysql"},      {"--storage", "postgres"},  // without --pg
        {"--listen", "nonsense"},    {"--listen", "127.0.0.1:70000"},
        {"--rewards", "3:50,1:100"}, {"--no-such-flag"},
    };
    for (const auto& args : bad) {
        runServer(args, status);
        // The last entry has a single word, so args[1] is read only where it exists.
        EXPECT_NE(status, 0) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    }
}

// A data directory of its own, removed afterwards.
struct TempDir {
    TempDir() {
        char name[] = "/tmp/twinline-server-dir-XXXXXX";
        // mkdtemp returns a pointer to the local array it filled in; assigning it to the string
        // copies the text before the array goes away.
        path = mkdtemp(name);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string path;
};

TEST(ServerPort, ASecondServerOnAPortInUseRefusesToStart) {
    // Declared before the servers, so the folders are destroyed after them: no server loses its
    // data directory while it is still an object of this test.
    TempDir firstDir, secondDir;
    ServerProcess first;
    ASSERT_TRUE(first.start({"--data-dir", firstDir.path})) << first.stderrText();
    // The second server gets a data directory of its own, so the port is the only thing the two
    // compete for.
    const std::vector<std::string> second = {"--data-dir", secondDir.path, "--listen",
                                             "127.0.0.1:" + std::to_string(first.port())};
    ServerProcess intruder;
    EXPECT_FALSE(intruder.start(second));
    EXPECT_NE(intruder.stderrText().find("cannot listen on 127.0.0.1:" + std::to_string(first.port())),
              std::string::npos)
        << intruder.stderrText();
    // A failed start does not tell the exit code. The same command line is therefore run again to
    // its end, while the first server still holds the port, and must return something other than
    // 0.
    if (!intruder.running()) {
        std::vector<std::string> argv{ServerProcess::executable()};
        argv.insert(argv.end(), second.begin(), second.end());
        EXPECT_NE(runCommand(argv, "/dev/null"), 0);
    }
    EXPECT_EQ(first.stop(), 0);
}

TEST(ServerPort, PortSharingIsOnlyForServersThatAllAskForIt) {
    TempDir firstDir, secondDir;
    ServerProcess first, second;
    ASSERT_TRUE(first.start({"--data-dir", firstDir.path, "--reuse-port"})) << first.stderrText();
    const std::string listen = "127.0.0.1:" + std::to_string(first.port());
    // Both servers pass --reuse-port here. In the test above neither does, and the second one is
    // refused.
    EXPECT_TRUE(second.start({"--data-dir", secondDir.path, "--reuse-port", "--listen", listen}))
        << second.stderrText();
    EXPECT_EQ(second.port(), first.port());
    EXPECT_EQ(second.stop(), 0);
    EXPECT_EQ(first.stop(), 0);
}

TEST(ServerPort, PortFileHoldsTheBoundPort) {
    TempDir dir;
    // The file gets a folder of its own, apart from the server's data, so that the count of
    // entries below sees only what writing the port file left there.
    const std::string file = dir.path + "/run/port";
    std::filesystem::create_directories(dir.path + "/run");
    ServerProcess server;
    ASSERT_TRUE(server.start({"--data-dir", dir.path, "--port-file", file})) << server.stderrText();
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), std::to_string(server.port()) + "\n");
    // Only the file itself: its temporary copy was renamed, not left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path + "/run"),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_EQ(server.stop(), 0);

    ServerProcess unwritable;
    // The folder "missing" does not exist. A server that cannot write its port file must fail to
    // start, since whoever waits for the file would never learn the port. The data directory is
    // free again because the first server was stopped.
    EXPECT_FALSE(unwritable.start({"--data-dir", dir.path, "--port-file", dir.path + "/missing/port"}));
}

class Lifecycle : public ServerFixture {};

TEST_P(Lifecycle, SigtermFinishesTheRequestsInFlight) {
    std::atomic<bool> go{true};
    std::atomic<int> answered{0};
    // Guards registered, which six threads append to. The counter answered is atomic because the
    // main thread polls it without the lock.
    std::mutex m;
    std::vector<Account> registered;
    std::vector<std::thread> clients;
    for (int t = 0; t < 6; ++t) {
        clients.emplace_back([&, t] {
            for (int i = 0; go; ++i) {
                const std::string name = "leaver_" + std::to_string(t) + "_" + std::to_string(i);
                Answer a = server->post(
                    "/register/1",
                    {{"username", name}, {"user_pass", "secret-pass"}, {"user_email", "x@example.com"}});
                if (a.status == 0) return;  // the server no longer accepts connections
                std::lock_guard lock(m);
                // An answer is whole or not there: never a broken one.
                ASSERT_TRUE(a.ok()) << a.status << " " << a.text;
                ++answered;
                // The token stays empty, as the check after the restart logs in with name and
                // password.
                registered.push_back({a.data()["user_id"], name, "secret-pass", ""});
            }
        });
    }
    while (answered < 12) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // By now at least 12 registrations were answered and the clients are still sending, so the
    // stop meets requests in flight.
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(server->process().stop(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(8));
    // Cleared only after the stop: clearing it earlier would let the clients finish first and
    // leave nothing in flight. Most threads need no flag, as they return on the first request
    // without an answer.
    go = false;
    for (auto& c : clients) c.join();

    ASSERT_EQ(server->start(), "");
    // Every registration the server confirmed must have survived the stop. The threads are joined,
    // so the list can be read without the lock.
    for (const Account& acc : registered) {
        EXPECT_TRUE(server->post("/login/1", {{"username", acc.username}, {"user_pass", acc.password}}).ok())
            << acc.username;
    }
}

TEST_P(Lifecycle, KillNineLosesNoAnsweredWrite) {
    Account owner = server->registerUser("rec_owner");
    // The record all battles below are fought against. It is stored before the clients start and
    // belongs to a player who is not one of them.
    const std::string opp = server
                                ->post("/saverecord/" + owner.userId,
                                       {{"replay_data", replayOf(2)}, {"chall_index", "1"}}, owner.token)
                                .data()["record_id"];
    constexpr int kClients = 8;
    std::vector<Account> players;
    for (int i = 0; i < kClients; ++i)
        players.push_back(server->registerUser("durable_" + std::to_string(i)));

    // What one client knows at the kill. The sent values are set before a request and the answered
    // ones after it, so they bound what the store may hold. If the save of 41 was answered and
    // that of 42 was only sent, both 41 and 42 are right after the restart, but 40 means a lost
    // write.
    struct Progress {
        int lastSavedRuby = -1;  // the last savedata answered with success
        int sentRuby = -1;
        int answeredBattles = 0;
        int sentBattles = 0;
        std::vector<std::pair<std::string, std::string>> records;  // replay, record id
    };
    // Sized before the threads start, so the references they take stay valid. Each thread writes
    // only its own element, and the main thread reads them after the join, so no lock is needed.
    std::vector<Progress> progress(kClients);
    std::atomic<int> writes{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            const Account& p = players[static_cast<std::size_t>(c)];
            Progress& pr = progress[static_cast<std::size_t>(c)];
            // There is no other way out than a request without an answer, so the threads end only
            // once the server is gone.
            for (int i = 0;; ++i) {
                pr.sentRuby = i;
                Answer s = server->post("/savedata/" + p.userId,
                                        {{"total_ruby", std::to_string(i)}, {"user_exp", "1"}}, p.token);
                if (s.status == 0) return;
                // An answer that reports a failure promises nothing, so it leaves the lower bound
                // where it was.
                if (s.ok()) pr.lastSavedRuby = i;
                const std::string replay = replayOf(1 + i % 40, i);  // a new record every time
                ++pr.sentBattles;
                Answer b = server->post("/saverecord/" + p.userId,
                                        {{"replay_data", replay},
                                         {"chall_index", "1"},
                                         {"battle_opponent_record_id", opp},
                                         {"battle_result", "win"},
                                         {"battle_cups", "1"}},
                                        p.token);
                if (b.status == 0) return;
                if (b.ok()) {
                    ++pr.answeredBattles;
                    pr.records.emplace_back(replay, b.data()["record_id"]);
                }
                // Counts rounds of one save and one battle, so the kill comes after about 800
                // requests from the eight clients together.
                ++writes;
            }
        });
    }
    while (writes < 400) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The clients are not told to stop first: the kill has to fall among running writes, and the
    // process gets no chance to tidy up.
    server->process().kill9();
    for (auto& c : clients) c.join();

    ASSERT_EQ(server->start(), "");
    for (int c = 0; c < kClients; ++c) {
        const Account& p = players[static_cast<std::size_t>(c)];
        const Progress& pr = progress[static_cast<std::size_t>(c)];
        Answer d = server->post("/getuserdata/" + p.userId, {}, p.token);
        ASSERT_TRUE(d.ok());
        // No save answered before the kill may still have left one committed, or none.
        const auto& userData = d.data()["user_data"];
        // The -1 for missing data matches the initial lastSavedRuby, so it passes the next check
        // only if no save of this client was ever answered.
        const int ruby = userData.is_null() ? -1 : userData["total_ruby"].get<int>();
        EXPECT_GE(ruby, pr.lastSavedRuby) << "client " << c;
        EXPECT_LE(ruby, pr.sentRuby);
        Answer weekly = server->post("/getweeklycups/0/" + p.userId, {}, p.token);
        ASSERT_TRUE(weekly.ok()) << weekly.text;
        // Each battle is a win worth 1 cup, so the cups count the battles stored. With 50 answered
        // and 51 sent, 50 or 51 is right. They are read before the uploads below, which repeat
        // battles and must not blur the count.
        const int cups = weekly.data()["me"]["weekly_cups"];
        EXPECT_GE(cups, pr.answeredBattles) << "client " << c;
        EXPECT_LE(cups, pr.sentBattles);
        // Every answered record is there: uploading it again finds it.
        for (std::size_t r = 0; r < pr.records.size(); r += 7) {
            Answer again = server->post("/saverecord/" + p.userId,
                                        {{"replay_data", pr.records[r].first},
                                         {"chall_index", "1"},
                                         {"battle_opponent_record_id", opp},
                                         {"battle_result", "win"},
                                         {"battle_cups", "1"}},
                                        p.token);
            ASSERT_TRUE(again.ok());
            // Getting the id from before the kill shows that the replay was matched to the stored
            // record.
            EXPECT_EQ(again.data()["record_id"], pr.records[r].second);
        }
    }
}

TW_BOTH_STORAGES(Lifecycle);

}  // namespace
}  // namespace tw::test
