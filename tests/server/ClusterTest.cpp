// Three server processes on one PostgreSQL behind HAProxy, as scripts/cluster.sh starts them:
// they must behave as one server, through a rolling restart too.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "server/BattlePlay.h"
#include "server/LiveServer.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kWrong = "Wrong user name or password";
const std::string kTooMany = "Too many attempts, try again later";

int readPort(const fs::path& file) {
    std::ifstream in(file);
    int port = 0;
    in >> port;
    return port;
}

class Cluster : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/twcluster-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        // PostgreSQL runs as its own user when we are root: it must reach its folder.
        fs::permissions(dir, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        setenv("TWINLINE_SERVER", ServerProcess::executable().c_str(), 1);
        setenv("TWINLINE_SERVER_ARGS", "--min-rank-cups 1 --rank-refresh-ms 300 --hash-queue 128", 1);
        setenv("TWINLINE_DRAIN_SECONDS", "2", 1);
        ASSERT_EQ(cluster("up"), 0) << log();
        balancer = LiveServer::attached(readPort(dir / "haproxy.port"));
        for (int n = 1; n <= 3; ++n) {
            servers.push_back(LiveServer::attached(readPort(dir / ("server" + std::to_string(n) + ".port"))));
        }
    }
    void TearDown() override {
        if (dir.empty()) return;
        EXPECT_EQ(cluster("down"), 0) << log();
        for (int n = 1; n <= 3; ++n) {
            std::ifstream in(dir / ("server" + std::to_string(n) + ".log"));
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(text.find("Sanitizer"), std::string::npos) << text;
            EXPECT_EQ(text.find("runtime error:"), std::string::npos) << text;
        }
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    int cluster(const std::string& command) {
        return runCommand({std::string(TWINLINE_SOURCE_DIR) + "/scripts/cluster.sh", command, dir.string()},
                          (dir / "cluster.log").string());
    }
    std::string log() const {
        std::ifstream in(dir / "cluster.log");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // A login through the balancer, on a connection of its own (so that they spread).
    std::string login(const std::string& name, const std::string& pass) {
        Answer a = balancer->post("/login/1", {{"username", name}, {"user_pass", pass}});
        return a.status == 200 ? a.message() : "status " + std::to_string(a.status);
    }
    // Waits up to `limit` for the token to stop working on every process; the time it took.
    std::chrono::milliseconds revokedEverywhereWithin(const Account& a, const std::string& token,
                                                      std::chrono::milliseconds limit) {
        const auto start = std::chrono::steady_clock::now();
        for (const auto& s : servers) {
            while (s->post("/getuserdata/" + a.userId, {}, token).ok()) {
                if (std::chrono::steady_clock::now() - start > limit) return limit + 1ms;
                std::this_thread::sleep_for(10ms);
            }
        }
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    }
    nlohmann::json topList(const LiveServer& s, const Account& viewer) {
        Answer a = s.post("/getweeklycups/0/" + viewer.userId, {}, viewer.token);
        EXPECT_TRUE(a.ok()) << a.text;
        return a.ok() ? a.data()["rows"] : nlohmann::json();
    }
    // The top list is the same on every process once each has refreshed it.
    void expectTheSameTopList(const Account& viewer, std::size_t rows) {
        std::this_thread::sleep_for(700ms);  // two refresh periods: each rebuilds on a request
        for (const auto& s : servers) topList(*s, viewer);
        std::this_thread::sleep_for(400ms);
        const nlohmann::json first = topList(*servers[0], viewer);
        EXPECT_EQ(first.size(), rows) << first.dump();
        for (std::size_t i = 1; i < servers.size(); ++i) EXPECT_EQ(topList(*servers[i], viewer), first) << i;
    }

    fs::path dir;
    std::unique_ptr<LiveServer> balancer;
    std::vector<std::unique_ptr<LiveServer>> servers;
};

TEST_F(Cluster, LoginLimitsAreThoseOfOneProcess) {
    Account owner = balancer->registerUser("cluster_owner");
    std::map<std::string, int> sequential;
    for (int i = 0; i < 30; ++i) ++sequential[login("cluster_owner", "wrong-pass")];
    EXPECT_EQ(sequential[kWrong], 10);
    EXPECT_EQ(sequential[kTooMany], 20);

    Account waved = balancer->registerUser("cluster_waved");
    std::atomic<int> wrong{0}, refused{0}, other{0};
    std::vector<std::thread> wave;
    for (int i = 0; i < 60; ++i) {
        wave.emplace_back([&] {
            const std::string m = login("cluster_waved", "wrong-pass");
            ++(m == kWrong ? wrong : m == kTooMany ? refused : other);
        });
    }
    for (auto& t : wave) t.join();
    EXPECT_EQ(wrong, 10);
    EXPECT_EQ(refused, 50);
    EXPECT_EQ(other, 0);
}

TEST_F(Cluster, RegistrationsFromOneAddressAreThoseOfOneProcess) {
    std::atomic<int> created{0}, refused{0}, other{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 30; ++i) {
        threads.emplace_back([&, i] {
            Answer a = balancer->post("/register/1", {{"username", "many_" + std::to_string(i)},
                                                      {"user_pass", "secret-pass"},
                                                      {"user_email", "m@example.com"}});
            ++(a.ok() ? created : a.refused(kTooMany) ? refused : other);
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(created, 20);  // --register-limit
    EXPECT_EQ(refused, 10);
    EXPECT_EQ(other, 0);
}

TEST_F(Cluster, EndedSessionsStopWorkingOnEveryProcessWithinASecond) {
    Account a = balancer->registerUser("cluster_leaver");
    auto warm = [&](const std::string& token) {
        for (const auto& s : servers) ASSERT_TRUE(s->post("/getuserdata/" + a.userId, {}, token).ok());
    };
    warm(a.token);
    ASSERT_TRUE(servers[0]->post("/logout/" + a.userId, {}, a.token).ok());
    EXPECT_LE(revokedEverywhereWithin(a, a.token, 1000ms), 1000ms);

    // The 21st login trims the oldest session, on whichever process made it.
    Answer first = balancer->post("/login/1", {{"username", a.username}, {"user_pass", a.password}});
    ASSERT_TRUE(first.ok());
    const std::string oldest = first.data()["token"];
    warm(oldest);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(login(a.username, a.password), "");
    EXPECT_LE(revokedEverywhereWithin(a, oldest, 1000ms), 1000ms);
}

TEST_F(Cluster, RankingsAgreeAndARollingRestartFailsNoRequest) {
    Account owner = servers[0]->registerUser("cluster_rec");
    Answer rec = servers[0]->post("/saverecord/" + owner.userId, {{"replay_data", replayOf(1)}, {"chall_index", "22"}},
                                  owner.token);
    ASSERT_TRUE(rec.ok()) << rec.text;
    const std::string opp = rec.data()["record_id"];
    std::vector<Account> players;
    for (int i = 0; i < 3; ++i) {
        players.push_back(balancer->registerUser("cluster_cups_" + std::to_string(i)));
        earnCups(*balancer, players.back(), opp, 10 + 5 * i);
    }
    expectTheSameTopList(owner, 3);

    // Under load, every process restarted in turn, now a week later: the week before is over.
    {
        std::ofstream args(dir / "server.args");
        args << "--min-rank-cups 1 --rank-refresh-ms 300 --hash-queue 128 --clock-offset 604800";
    }
    std::atomic<bool> stop{false};
    std::atomic<int> served{0}, failed{0};
    std::vector<std::thread> load;
    for (int i = 0; i < 6; ++i) {
        load.emplace_back([&, i] {
            const Account& p = players[static_cast<std::size_t>(i) % players.size()];
            httplib::Client cli("127.0.0.1", balancer->process().port());
            cli.set_keep_alive(true);
            cli.set_read_timeout(10);
            const httplib::Headers auth{{"Authorization", "Bearer " + p.token}};
            while (!stop) {
                const bool save = served % 2 == 0;
                auto res = save ? cli.Post("/savedata/" + p.userId, auth, "total_ruby=5&user_exp=7",
                                           "application/x-www-form-urlencoded")
                                : cli.Post("/getuserdata/" + p.userId, auth, "", "application/x-www-form-urlencoded");
                if (res && res->status == 200 && res->body.find("\"errorcode\":1") != std::string::npos) {
                    ++served;
                } else {
                    ++failed;
                }
            }
        });
    }
    const int rolled = cluster("roll");
    stop = true;
    for (auto& t : load) t.join();
    ASSERT_EQ(rolled, 0) << log();
    EXPECT_EQ(failed, 0);
    EXPECT_GT(served, 1000);

    // Processes started seconds apart: one sums the week up, all of them show it summed up.
    Answer result = servers[1]->post("/getweekly_battle_result/" + owner.userId + "/x", {}, owner.token);
    ASSERT_TRUE(result.ok()) << result.text;
    ASSERT_EQ(result.data()["weekly_ranks"].size(), 3u);
    for (const auto& s : servers) {
        Answer other = s->post("/getweekly_battle_result/" + owner.userId + "/x", {}, owner.token);
        ASSERT_TRUE(other.ok());
        EXPECT_EQ(other.data()["weekly_ranks"], result.data()["weekly_ranks"]);
        EXPECT_EQ(other.data()["legends"], result.data()["legends"]);
    }
    // Each award is paid by exactly one answer, whichever process gives it.
    int paid = 0;
    for (const Account& p : players) {
        for (const auto& s : servers) {
            Answer r = s->post("/getweekly_battle_result/" + p.userId + "/x", {}, p.token);
            ASSERT_TRUE(r.ok());
            paid += r.data().contains("rewards") ? static_cast<int>(r.data()["rewards"].size()) : 0;
        }
    }
    EXPECT_EQ(paid, 3);
    // The new week's list, on processes started apart.
    earnCups(*servers[2], players[0], opp, 3);
    expectTheSameTopList(owner, 1);
}

}  // namespace
}  // namespace tw::test
