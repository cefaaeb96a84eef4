// Three server processes on one PostgreSQL behind HAProxy, as scripts/cluster.sh starts them:
// they must behave as one server, through a rolling restart too.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <thread>

#include "server/BattlePlay.h"
#include "server/LiveServer.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The tests count answers by comparing against these texts exactly, so a change of wording in the
// server has to be made here too; otherwise the answers are counted as something else.
const std::string kWrong = "Wrong user name or password";
const std::string kTooManyAttempts = "Too many attempts, try again later";

// Gives 0 when the file is missing or doesn't start with a number, because a failed read leaves no
// other value in `port`.
int readPort(const fs::path& file) {
    std::ifstream in(file);
    int port = 0;
    in >> port;
    return port;
}

// GoogleTest builds a new fixture for each test, so each one starts its own cluster in its own
// folder and no account, limit count or ranking carries over. The folder is the link to the
// script: port files, logs and the server arguments lie in it.
class Cluster : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/twcluster-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        // PostgreSQL runs as its own user when we are root: it must reach its folder.
        fs::permissions(dir, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        // The environment has to be set before `up`, as the script started there inherits it.
        setenv("TWINLINE_SERVER", ServerProcess::executable().c_str(), 1);
        // The waits in expectTheSameTopList() are measured against these 300 ms; a longer refresh
        // period needs longer waits there. The rolling restart test writes the same flags again
        // with a clock offset added, so a change here belongs there too.
        setenv("TWINLINE_SERVER_ARGS", "--min-rank-cups 1 --rank-refresh-ms 300 --hash-queue 128 --no-verified-battles", 1);
        setenv("TWINLINE_DRAIN_SECONDS", "2", 1);
        // A fatal failure here skips the test body but not TearDown(), so a cluster that came up
        // only halfway is still taken down.
        ASSERT_EQ(cluster("up"), 0) << log();
        balancer = LiveServer::attached(readPort(dir / "haproxy.port"));
        // Server n ends up at servers[n - 1]; the ports can be read only after `up` has succeeded.
        for (int n = 1; n <= 3; ++n) {
            servers.push_back(LiveServer::attached(readPort(dir / ("server" + std::to_string(n) + ".port"))));
        }
    }
    void TearDown() override {
        // An empty `dir` means mkdtemp failed: nothing was started, and there is no folder to pass
        // to the script or to delete.
        if (dir.empty()) return;
        // The processes are stopped before their logs are read, so that what they report while
        // ending is searched as well.
        EXPECT_EQ(cluster("down"), 0) << log();
        for (int n = 1; n <= 3; ++n) {
            std::ifstream in(dir / ("server" + std::to_string(n) + ".log"));
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(text.find("Sanitizer"), std::string::npos) << text;
            EXPECT_EQ(text.find("runtime error:"), std::string::npos) << text;
        }
        // With the error code, a folder that can't be removed neither throws nor fails the test.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Returns the script's exit status, 0 for success. Its output goes to the file log() reads,
    // which is why the assertions on this call print log().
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
        // A refused login also comes with status 200 and is told apart by its message, while a
        // successful one gives an empty string. Another status becomes a text such as "status
        // 503", which matches neither known refusal and so shows up in the callers' counts.
        Answer a = balancer->post("/login/1", {{"username", name}, {"user_pass", pass}});
        return a.status == 200 ? a.message() : "status " + std::to_string(a.status);
    }
    // Waits up to `limit` for the token to stop working on every process; the time it took.
    std::chrono::milliseconds revokedEverywhereWithin(const Account& a, const std::string& token,
                                                      std::chrono::milliseconds limit) {
        // One clock runs for the three processes together: if the first takes 400 ms to refuse the
        // token, 600 ms of a 1000 ms limit are left for the other two.
        const auto start = std::chrono::steady_clock::now();
        for (const auto& s : servers) {
            while (s->post("/getuserdata/" + a.userId, {}, token).ok()) {
                // One millisecond over the limit is enough to make the caller's EXPECT_LE fail,
                // and returning at once keeps a token that never ends from looping forever.
                if (std::chrono::steady_clock::now() - start > limit) return limit + 1ms;
                std::this_thread::sleep_for(10ms);
            }
        }
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    }
    // A fatal assertion can't be used in a function that returns a value, so a failed request is
    // recorded and gives a null JSON. Its size is 0, so the row count in expectTheSameTopList()
    // fails as well.
    nlohmann::json topList(const LiveServer& s, const Account& viewer) {
        Answer a = s.post("/getweeklycups/0/" + viewer.userId, {}, viewer.token);
        EXPECT_TRUE(a.ok()) << a.text;
        return a.ok() ? a.data()["rows"] : nlohmann::json();
    }
    // The top list is the same on every process once each has refreshed it.
    void expectTheSameTopList(const Account& viewer, std::size_t rows) {
        std::this_thread::sleep_for(700ms);  // two refresh periods: each rebuilds on a request
        // These answers are dropped: the requests only make each process rebuild a list that is
        // out of date by now. The 400 ms after them are longer than one 300 ms period, so the
        // lists compared below come from after the last change of cups.
        for (const auto& s : servers) topList(*s, viewer);
        std::this_thread::sleep_for(400ms);
        const nlohmann::json first = topList(*servers[0], viewer);
        EXPECT_EQ(first.size(), rows) << first.dump();
        // Compares the complete rows, their order included; the printed index tells which process
        // differs from the first.
        for (std::size_t i = 1; i < servers.size(); ++i) EXPECT_EQ(topList(*servers[i], viewer), first) << i;
    }

    // Stays empty until mkdtemp has succeeded, which TearDown() relies on.
    fs::path dir;
    std::unique_ptr<LiveServer> balancer;
    std::vector<std::unique_ptr<LiveServer>> servers;
};

TEST_F(Cluster, LoginLimitsAreThoseOfOneProcess) {
    Account owner = balancer->registerUser("cluster_owner");
    std::map<std::string, int> sequential;
    // Were the attempts counted per process, 30 logins spread evenly would be 10 on each and none
    // would be refused. Exactly 10 wrong and 20 refused shows that the count is shared.
    for (int i = 0; i < 30; ++i) ++sequential[login("cluster_owner", "wrong-pass")];
    EXPECT_EQ(sequential[kWrong], 10);
    EXPECT_EQ(sequential[kTooManyAttempts], 20);

    // A second account, because the first one has used up its attempts.
    Account waved = balancer->registerUser("cluster_waved");
    std::atomic<int> wrong{0}, refused{0}, other{0};
    std::vector<std::thread> wave;
    // Sixty logins at once test the count under a race: if a process read the count and raised it
    // in separate steps, several could pass on the same value and more than 10 would get through.
    for (int i = 0; i < 60; ++i) {
        wave.emplace_back([&] {
            const std::string m = login("cluster_waved", "wrong-pass");
            // The conditional picks one of the three counters itself, not a copy, so each login
            // raises exactly one and the three add up to 60.
            ++(m == kWrong ? wrong : m == kTooManyAttempts ? refused : other);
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
            // The names differ, so a refusal can't come from a name already taken; what the 30
            // requests share is the address they come from.
            Answer a = balancer->post("/register/1", {{"username", "many_" + std::to_string(i)},
                                                      {"user_pass", "secret-pass"},
                                                      {"user_email", "m@example.com"}});
            ++(a.ok() ? created : a.refused(kTooManyAttempts) ? refused : other);
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(created, 20);  // --register-limit
    // 30 requests less the 20 allowed. With a count per process, 10 on each would stay below the
    // limit and none would be refused.
    EXPECT_EQ(refused, 10);
    EXPECT_EQ(other, 0);
}

TEST_F(Cluster, EndedSessionsStopWorkingOnEveryProcessWithinASecond) {
    Account a = balancer->registerUser("cluster_leaver");
    // Makes each process accept the token once before it is ended, so that the test also covers
    // whatever a process keeps about a session it has already seen. A failed assertion leaves only
    // this lambda, not the test.
    auto warm = [&](const std::string& token) {
        for (const auto& s : servers) ASSERT_TRUE(s->post("/getuserdata/" + a.userId, {}, token).ok());
    };
    warm(a.token);
    // The logout goes to the first process alone; the other two have to learn of it.
    ASSERT_TRUE(servers[0]->post("/logout/" + a.userId, {}, a.token).ok());
    EXPECT_LE(revokedEverywhereWithin(a, a.token, 1000ms), 1000ms);

    // The 21st login trims the oldest session, on whichever process made it.
    Answer first = balancer->post("/login/1", {{"username", a.username}, {"user_pass", a.password}});
    ASSERT_TRUE(first.ok());
    const std::string oldest = first.data()["token"];
    warm(oldest);
    // The session from the registration was ended by the logout above, so `first` is the oldest
    // one left and these 20 make 21. The empty string is login()'s answer for success.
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
        // The amounts passed are 10, 15 and 20, so the players differ and the order of the list
        // doesn't hang on a tie.
        earnCups(*balancer, players.back(), opp, 10 + 5 * i);
    }
    // Three rows for four accounts: the owner only views the list and has earned no cups, and
    // --min-rank-cups is 1.
    expectTheSameTopList(owner, 3);

    // Under load, every process restarted in turn, now a week later: the week before is over.
    {
        // The block closes the stream, so the arguments are on disk before `roll` starts the new
        // processes. 604800 seconds are 7 × 24 × 3600, one week.
        std::ofstream args(dir / "server.args");
        args << "--min-rank-cups 1 --rank-refresh-ms 300 --hash-queue 128 --no-verified-battles --clock-offset 604800";
    }
    std::atomic<bool> stop{false};
    std::atomic<int> served{0}, failed{0};
    std::vector<std::thread> load;
    for (int i = 0; i < 6; ++i) {
        load.emplace_back([&, i] {
            // Six threads share three players, two each: threads 0 and 3 both act for players[0],
            // so one account also gets requests at the same time.
            const Account& p = players[static_cast<std::size_t>(i) % players.size()];
            httplib::Client cli("127.0.0.1", balancer->process().port());
            // The connections stay open across the restarts, so a process going away has to let go
            // of them without losing a request.
            cli.set_keep_alive(true);
            cli.set_read_timeout(10);
            const httplib::Headers auth{{"Authorization", "Bearer " + p.token}};
            while (!stop) {
                // `served` is shared by the threads, so this mixes writes and reads without a
                // strict alternation within one thread.
                const bool save = served % 2 == 0;
                auto res = save ? cli.Post("/savedata/" + p.userId, auth, "total_ruby=5&user_exp=7",
                                           "application/x-www-form-urlencoded")
                                : cli.Post("/getuserdata/" + p.userId, auth, "", "application/x-www-form-urlencoded");
                // An empty `res` is a broken connection or a timeout. Status 200 alone isn't
                // enough, as refusals carry it too; the body has to hold errorcode 1.
                if (res && res->status == 200 && res->body.find("\"errorcode\":1") != std::string::npos) {
                    ++served;
                } else {
                    ++failed;
                }
            }
        });
    }
    const int rolled = cluster("roll");
    // The threads are stopped and joined before `rolled` is asserted: a fatal assertion returns
    // from the test, and destroying a thread that is still joinable ends the whole program.
    stop = true;
    for (auto& t : load) t.join();
    ASSERT_EQ(rolled, 0) << log();
    EXPECT_EQ(failed, 0);
    // Without a lower bound, zero failures could also mean that hardly a request was sent during
    // the restart.
    EXPECT_GT(served, 1000);

    // Processes started seconds apart: one sums the week up, all of them show it summed up.
    Answer result = servers[1]->post("/getweekly_battle_result/" + owner.userId + "/x", {}, owner.token);
    ASSERT_TRUE(result.ok()) << result.text;
    ASSERT_EQ(result.data()["weekly_ranks"].size(), 3u);
    // The LiveServer objects still hold the ports read in SetUp(), so this also needs the
    // restarted processes to listen where the old ones did.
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
            // An answer without "rewards" pays nothing. Nine answers are asked for, three players
            // on three processes; if each process paid on its own, the sum would be 9 instead of
            // 3.
            paid += r.data().contains("rewards") ? static_cast<int>(r.data()["rewards"].size()) : 0;
        }
    }
    EXPECT_EQ(paid, 3);
    // The new week's list, on processes started apart.
    earnCups(*servers[2], players[0], opp, 3);
    // One row: only players[0] has earned cups since the clock moved on, and last week's three
    // entries must not reappear.
    expectTheSameTopList(owner, 1);
}

// nginx from Debian in front of the same three servers, with the configuration of deploy/.
class NginxInFront {
public:
    // Rewrites the deployed configuration for this run and starts nginx on it. A failed start
    // doesn't throw: it is kept for started(), which the test checks before sending anything.
    NginxInFront(const fs::path& dir, const std::vector<int>& servers) : _dir(dir / "nginx") {
        fs::create_directories(_dir);
        std::ifstream in(std::string(TWINLINE_SOURCE_DIR) + "/deploy/nginx/twinline.conf");
        std::string conf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::size_t i = 0; i < servers.size(); ++i) {
            conf = std::regex_replace(conf, std::regex("127\\.0\\.0\\.1:808" + std::to_string(i + 1)),
                                      "127.0.0.1:" + std::to_string(servers[i]));
        }
        _port = freePort();
        conf = std::regex_replace(conf, std::regex("listen 127\\.0\\.0\\.1:8080"), "listen 127.0.0.1:" + std::to_string(_port));
        // The stream is a temporary and is closed at the end of this statement, so the file is
        // complete before nginx reads it.
        std::ofstream(_dir / "twinline.conf") << conf;
        const std::string d = _dir.string();
        // The pid file, logs and temporary folders are all placed under the test's folder, so
        // nginx needs no write access to system paths and goes away with the folder. The deployed
        // file is included inside `http`, as it has no such block of its own here.
        std::ofstream(_dir / "nginx.conf")
            << "daemon on;\npid " << d << "/nginx.pid;\nerror_log " << d << "/error.log warn;\n"
            << "worker_processes 2;\nevents { worker_connections 1024; }\nhttp {\n  access_log off;\n"
            << "  client_body_temp_path " << d << "/body;\n  proxy_temp_path " << d << "/proxy;\n"
            << "  fastcgi_temp_path " << d << "/fcgi;\n  uwsgi_temp_path " << d << "/uwsgi;\n"
            << "  scgi_temp_path " << d << "/scgi;\n  include " << d << "/twinline.conf;\n}\n";
        // With `daemon on` the command returns once nginx has opened its port and gone to the
        // background, so clients can connect right after a 0. The -e option sends errors from
        // before the configuration is read to the same log.
        _started = runCommand({"/usr/sbin/nginx", "-c", d + "/nginx.conf", "-p", d, "-e", d + "/error.log"},
                              d + "/start.log") == 0;
    }
    // As a local of the test body, this object is destroyed before TearDown() runs, so nginx is
    // gone before its upstreams stop and its folder is deleted.
    ~NginxInFront() {
        std::ifstream in(_dir / "nginx.pid");
        pid_t pid = 0;
        if (in >> pid && pid > 0) kill(pid, SIGTERM);
        // Daemonised, it is init's child: ended once its state is a zombie's.
        auto running = [pid] {
            // The file starts like "1234 (nginx) S": two words are skipped and the third is the
            // state. Once the process has been reaped the file is missing, the read fails and the
            // result is false.
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string skip, state;
            return stat >> skip >> skip >> state && state != "Z";
        };
        // Waits at most 100 × 20 ms, two seconds; without a pid there is nothing to wait for.
        for (int i = 0; i < 100 && pid > 0 && running(); ++i) std::this_thread::sleep_for(20ms);
    }
    bool started() const { return _started; }
    int port() const { return _port; }
    std::string errorLog() const {
        std::ifstream in(_dir / "error.log");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    // Binds to port 0, for which the system picks an unused port, and asks getsockname which one
    // it was. The socket is closed again so that nginx can bind the port itself; a failed bind
    // gives 0.
    static int freePort() {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(addr);
        int port = 0;
        if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
            port = ntohs(addr.sin_port);
        }
        close(fd);
        return port;
    }
    fs::path _dir;
    int _port = 0;
    bool _started = false;
};

TEST_F(Cluster, NginxInFrontSeesNoResetUnderLoad) {
    std::vector<int> ports;
    for (const auto& s : servers) ports.push_back(s->process().port());
    NginxInFront nginx(dir, ports);
    ASSERT_TRUE(nginx.started()) << nginx.errorLog();
    auto viaNginx = LiveServer::attached(nginx.port());
    Account a = viaNginx->registerUser("behind_nginx");
    // Kept-alive clients with pauses of every length up to a few seconds, beside steady ones:
    // nginx's idle upstream connections are reused after every idle time the test can reach.
    std::atomic<bool> stop{false};
    std::atomic<int> served{0}, failed{0};
    std::vector<std::thread> load;
    for (int i = 0; i < 12; ++i) {
        load.emplace_back([&, i] {
            // Seeded with the thread's number, so each thread draws the same pauses on every run
            // and the threads differ from one another.
            std::mt19937 rng(static_cast<unsigned>(i));
            httplib::Client cli("127.0.0.1", nginx.port());
            cli.set_keep_alive(true);
            cli.set_read_timeout(10);
            const httplib::Headers auth{{"Authorization", "Bearer " + a.token}};
            while (!stop) {
                auto res = cli.Post("/getuserdata/" + a.userId, auth, "", "application/x-www-form-urlencoded");
                ++(res && res->status == 200 && res->body.find("\"errorcode\":1") != std::string::npos ? served
                                                                                                         : failed);
                // Threads 0 to 3 send without a pause. The others wait up to i × 250 ms: below
                // 1000 ms for thread 4, below 2750 ms for thread 11. The condition also keeps the
                // divisor from being 0 for thread 0.
                if (i >= 4) std::this_thread::sleep_for(std::chrono::milliseconds(rng() % (i * 250)));
            }
        });
    }
    std::this_thread::sleep_for(4s);
    stop = true;
    // Joining may take almost three seconds more, as a thread looks at `stop` only after its
    // pause.
    for (auto& t : load) t.join();
    EXPECT_EQ(failed, 0);
    EXPECT_GT(served, 1000);
    // The log is searched besides the clients' counts, because nginx may hide a broken upstream
    // connection from the client by trying another server, but still logs it.
    const std::string errors = nginx.errorLog();
    EXPECT_EQ(errors.find("reset by peer"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("prematurely closed"), std::string::npos) << errors;
}

}  // namespace
}  // namespace tw::test
