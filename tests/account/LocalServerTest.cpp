/*
 * Tests the server that the game runs as a child process, then the rules that choose a server, and
 * last the game that uses both through the driver. A data folder ties the processes together: its
 * port file leads later games to the running server, and its seeded mark keeps the bots from being
 * added again. The tests ask the system itself, by kill, waitpid and /proc, whether a child lives,
 * and do not rely on the fields of LocalServer alone. The address rules are plain functions and
 * need no server.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "account/AccountFixture.h"
#include "account/RealServer.h"
#include "app/AppOptions.h"
#include "app/ServerChoice.h"
#include "platform/device/DesktopDevice.h"
#include "platform/device/Reachability.h"
#include "platform/server/LocalServer.h"
#include "state/Config.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

const std::string kServerExe = std::string(TWINLINE_BIN_DIR) + "/server/twinline-server";

// Sets a variable for one scope, or removes it when the value is null, and puts the earlier state
// back at the end.
struct ScopedEnv {
    std::string name;
    // Empty means the variable was not set, which differs from being set to an empty text; the
    // destructor needs to know which.
    std::optional<std::string> old;
    ScopedEnv(std::string n, const char* value) : name(std::move(n)) {
        // The text is copied before the change, because setenv may invalidate the pointer that
        // getenv returned.
        if (const char* o = std::getenv(name.c_str())) old = o;
        if (value)
            setenv(name.c_str(), value, 1);
        else
            unsetenv(name.c_str());
    }
    ~ScopedEnv() {
        if (old)
            setenv(name.c_str(), old->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

struct LocalServerTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // Process id and test name make the folder unique. Two tests on one folder would find each
        // other's server and share it.
        dir = fs::temp_directory_path() / ("tw_local_server_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier run with the same process id could hold an old port file or
        // seeded mark.
        fs::remove_all(dir);
    }
    // The servers are locals of the test body, so they are destroyed before their folder is
    // removed.
    void TearDown() override { fs::remove_all(dir); }

    // Turns the callback of start into a plain result: the address, or an empty text when no
    // server could be started. "timeout" is neither, so it stands out in a failed check.
    std::string startAndWait(LocalServer& s, LocalServerConfig c) {
        std::promise<std::string> ready;
        s.start(std::move(c), [&ready](const std::string& u) { ready.set_value(u); });
        auto f = ready.get_future();
        if (f.wait_for(std::chrono::seconds(30)) != std::future_status::ready) return "timeout";
        return f.get();
    }
    // Each configuration made in one test names the same folder, and that alone lets a second
    // LocalServer find the first one's server.
    LocalServerConfig config(int bots = 0) {
        LocalServerConfig c;
        c.executable = kServerExe;
        c.dataDir = dir.string();
        c.seedBots = bots;
        return c;
    }
};

TEST_F(LocalServerTest, StartsSeededOnceOnLoopbackIsReusedWhileItAnswersAndStopsWithItsOwner) {
    LocalServer first;
    const std::string url = startAndWait(first, config(2));
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix.
    ASSERT_EQ(url.rfind("http://127.0.0.1:", 0), 0u) << url;
    EXPECT_EQ(url.back(), '/');
    // Taken now, because the field is -1 after the stop while the process still has to be checked.
    const pid_t child = first.childPid();
    ASSERT_GT(child, 0);
    EXPECT_TRUE(LocalServer::healthy(first.port()));
    EXPECT_TRUE(fs::exists(dir / "twinline.db"));
    EXPECT_TRUE(fs::exists(dir / "seeded"));

    // A second game on the same folder uses the running server and owns nothing.
    {
        LocalServer second;
        EXPECT_EQ(startAndWait(second, config(2)), url);
        // No child of its own: the server was found through the folder and not started again.
        EXPECT_EQ(second.childPid(), -1);
    }
    // The second object has just gone out of scope, and its end must not take the server along.
    EXPECT_TRUE(LocalServer::healthy(first.port())) << "the one that did not start it leaves it running";

    const int port = first.port();
    first.stop();
    EXPECT_EQ(first.childPid(), -1);
    // Signal 0 sends nothing and only asks whether the process exists. A zombie would still count
    // as existing, so a failure means it was reaped too.
    EXPECT_NE(::kill(child, 0), 0) << "ended and reaped, not a zombie";
    EXPECT_FALSE(LocalServer::healthy(port, 200));
    // The port file goes with the server, so the next start is not led to a dead port.
    EXPECT_FALSE(fs::exists(dir / "server.json"));

    // Started again: not seeded again, the accounts are still there.
    const auto seededAt = fs::last_write_time(dir / "seeded");
    LocalServer third;
    ASSERT_EQ(startAndWait(third, config(2)).rfind("http://127.0.0.1:", 0), 0u);
    // A mark written again would carry a newer time.
    EXPECT_EQ(fs::last_write_time(dir / "seeded"), seededAt);
}

// Several games on one folder share its server; whichever quits last stops it, whichever
// started it.
TEST_F(LocalServerTest, TheLastGameThatUsesItStopsItWhoeverStartedIt) {
    auto first = std::make_unique<LocalServer>();
    const std::string url = startAndWait(*first, config());
    const pid_t child = first->childPid();
    const int port = first->port();
    ASSERT_GT(child, 0);
    LocalServer second;
    ASSERT_EQ(startAndWait(second, config()), url);

    // The owner lets go first. The server has to go on because the second game is still using it.
    first->stop();
    EXPECT_TRUE(LocalServer::healthy(port)) << "the second game still plays on it";
    second.stop();
    // It stops by itself; this process started it, so it reaps it here.
    int status = 0;
    // With WNOHANG the result is 0 while the child runs, its id once it is reaped and -1 on an
    // error, which ends the loop and fails the check below. 500 rounds of 10 ms make the 5 s.
    pid_t r = 0;
    for (int i = 0; i < 500 && r == 0; ++i) {
        r = ::waitpid(child, &status, WNOHANG);
        if (r == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(r, child) << "still running 5 s after the last game let go";
    // A child ended by a signal has no exit status, so WIFEXITED would be false for it.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a clean stop, as by SIGTERM";
    EXPECT_FALSE(LocalServer::healthy(port, 200));
}

TEST_F(LocalServerTest, TheChildGetsNoneOfTheGamesOpenFiles) {
    fs::create_directories(dir);
    const fs::path secret = dir / "game-store.db";
    std::ofstream(secret) << "x";
    // Opened without O_CLOEXEC, so the descriptor passes through fork and exec unless the start of
    // the server closes it.
    const int fd = ::open(secret.c_str(), O_RDONLY);  // inheritable, as a library might leave it
    ASSERT_GE(fd, 0);
    LocalServer s;
    LocalServerConfig c = config();
    // The server gets a folder of its own below, apart from the file that is watched.
    c.dataDir = (dir / "server").string();
    ASSERT_EQ(startAndWait(s, c).rfind("http://", 0), 0u);
    std::error_code ec;
    // On Linux this directory holds one link for each open file of the process, and the link names
    // the file.
    for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(s.childPid()) + "/fd", ec))
        EXPECT_NE(fs::read_symlink(e.path(), ec), secret) << e.path();
    // If the listing cannot be opened, the loop runs zero times and would pass without having
    // looked; the error code shows that.
    EXPECT_FALSE(ec) << ec.message();
    ::close(fd);
}

TEST_F(LocalServerTest, AStalePortFileIsNotTrustedAndAMissingServerMeansOffline) {
    fs::create_directories(dir);
    // Process 1 exists on a running Linux system, so a check of the id alone would accept this
    // file. Only asking the port shows that no server is there.
    std::ofstream(dir / "server.json") << R"({"pid":1,"port":1})";
    LocalServer s;
    const std::string url = startAndWait(s, config());
    ASSERT_EQ(url.rfind("http://127.0.0.1:", 0), 0u) << url;
    EXPECT_NE(url, "http://127.0.0.1:1/");
    EXPECT_GT(s.childPid(), 0);
    // Stopped before the next part, which uses the same folder: a running server would be reused
    // and the missing program never noticed.
    s.stop();

    LocalServerConfig none = config();
    none.executable = (dir / "no-such-server").string();
    LocalServer missing;
    // The callback comes on a failure too, with an empty address, so the game is not left waiting.
    EXPECT_EQ(startAndWait(missing, none), "");
    EXPECT_EQ(missing.childPid(), -1);
}

TEST_F(LocalServerTest, StopDuringStartUpLeavesNoChildBehind) {
    LocalServer s;
    // The callback does nothing and captures nothing, as the test does not wait for the result.
    s.start(config(5), [](const std::string&) {});
    s.stop();  // at once: during the seeding or the start
    EXPECT_EQ(s.childPid(), -1);
    // Nothing of ours answers from the folder.
    std::ifstream in(dir / "server.json");
    // A port file still here would mean that a server had come up after the stop.
    EXPECT_FALSE(in.good());
}

TEST(ServerChoiceTest, TheFlagWinsThenTheEnvironmentThenTheSettingThenTheFallback) {
    {
        ScopedEnv env("TWINLINE_SERVER", "http://env.example:1");
        // The variable is set as well, so this shows the order of the two. The closing slash is
        // added.
        EXPECT_EQ(chooseServer("http://flag.example:2"), "http://flag.example:2/");
        EXPECT_EQ(chooseServer("none"), "none");
        // An empty flag counts as not given and lets the next source decide.
        EXPECT_EQ(chooseServer(""), "http://env.example:1/");
    }
    {
        // Removes the variable for this block, so a value from the machine cannot decide the
        // result.
        ScopedEnv env("TWINLINE_SERVER", nullptr);
        // The build's apiURL is empty: the game starts its own server, the driver none.
        EXPECT_EQ(chooseServer(""), "local");
        // The second argument takes the place of "local" as the last resort, but a flag still wins
        // over it, as the next line shows.
        EXPECT_EQ(chooseServer("", "none"), "none");
        EXPECT_EQ(chooseServer("local", "none"), "local");
    }
    {
        // The address is set but unusable, and the search ends here: it does not go on to the
        // local server.
        ScopedEnv env("TWINLINE_SERVER", "ftp://x/");
        EXPECT_EQ(chooseServer(""), "none") << "a bad address plays offline, never elsewhere";
    }
    // These fail for different reasons: no text, no scheme, no host, and schemes other than http
    // and https.
    for (const char* bad : {"", "127.0.0.1:8088", "http://", "file:///etc/passwd", "javascript:x"})
        EXPECT_EQ(normalizeServer(bad), "") << bad;
    // The path is kept, and a slash already at the end is not doubled.
    EXPECT_EQ(normalizeServer("https://game.example/api/"), "https://game.example/api/");
}

TEST(ServerChoiceTest, TheServerFlagTakesAnAddressLocalOrNoneAndRefusesTheRest) {
    struct Case {
        const char* value;
        bool accepted;
    };
    for (const Case& c :
         {Case{"http://127.0.0.1:8088/", true}, Case{"https://game.example", true}, Case{"local", true},
          Case{"none", true}, Case{"ftp://x/", false}, Case{"game.example:80", false}}) {
        SCOPED_TRACE(c.value);
        // These strings own the characters that argv points to, so they have to live until the
        // parsing is over.
        std::vector<std::string> args{"twinline", "--server", c.value};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        AppOptions o;
        testing::internal::CaptureStderr();
        // An empty result means the options are fine and the program goes on; a value is the exit
        // code to end with.
        auto code = parseAppOptions(int(argv.size()), argv.data(), o);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(!code.has_value(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(o.server, c.value);
        } else {
            EXPECT_EQ(*code, 2);
        }
    }
}

TEST(ReachabilityTest, LoopbackAddressesAreKnownWhateverTheirForm) {
    struct Case {
        const char* url;
        bool loopback;
    };
    for (const Case& c :
         {Case{"http://127.0.0.1:8088/", true}, Case{"http://127.5.6.7/", true},
          Case{"http://localhost:1/", true}, Case{"http://[::1]:80/", true},
          Case{"http://user@127.0.0.1:9/", true}, Case{"http://128.0.0.1/", false},
          Case{"https://game.example/", false}, Case{"http://127.0.0.1.example.org/", false},
          Case{"http://localhost.example/", false}, Case{"", false}, Case{"127.0.0.1", false}})
        EXPECT_EQ(isLoopbackUrl(c.url), c.loopback) << c.url;
}

// The game through the driver: its own fields, and the local server as a peer.
struct AccountDriverTest : AccountFixture {};

TEST_F(AccountDriverTest, StateShowsTheAccountAndClickFindsAControlByItsHandler) {
    ASSERT_TRUE(start("none")["ok"]);
    auto s = send({{"cmd", "state"}});
    ASSERT_TRUE(s.contains("account")) << s.dump();
    EXPECT_EQ(s["account"]["isLogined"], false);
    EXPECT_EQ(s["account"]["username"], "[ Guest ]");
    EXPECT_EQ(s["account"]["userId"], "");
    EXPECT_EQ(s["account"]["isSendingData"], false);
    EXPECT_EQ(s["account"]["statusText"], "");

    auto c = send({{"cmd", "click"}, {"handler", "ClickProbeSend"}});
    ASSERT_TRUE(c["ok"]) << c.dump();
    EXPECT_EQ(send({{"cmd", "state"}})["account"]["statusText"], "sent");
    // A hidden control is found but not clicked, and the error says why; an unknown handler fails
    // as well.
    c = send({{"cmd", "click"}, {"handler", "ClickProbeHidden"}});
    EXPECT_FALSE(c["ok"]);
    EXPECT_NE(c["error"].get<std::string>().find("hidden"), std::string::npos) << c.dump();
    c = send({{"cmd", "click"}, {"handler", "ClickNobody"}});
    EXPECT_FALSE(c["ok"]);

    // Offline by "none": requests fail at once on the transport, with a text a player reads.
    am().login("someone", "pw");
    // The failure is not delivered inside the login call: the client counts as sending until a
    // later frame brings the report.
    EXPECT_EQ(send({{"cmd", "state"}})["account"]["isSendingData"], true);
    ASSERT_TRUE(waitFor([&] { return reports.count("login") == 1; }));
    EXPECT_FALSE(reports.last("login")->ok);
    EXPECT_EQ(reports.last("login")->message, "Network not found");
}

TEST_F(AccountDriverTest, TheGameScenesShareOneClientThatOutlivesSceneChanges) {
    auto a = send({{"cmd", "start"}, {"dataDir", dataDir.string()}, {"scene", "Title"}, {"server", "none"}});
    ASSERT_TRUE(a["ok"]) << a.dump();
    AccountManager* client = AccountManager::instance;
    ASSERT_NE(client, nullptr);
    // A mark inside the client. A new client could happen to get the same address, so equal
    // pointers alone would not prove that it survived.
    client->_opponent.record_id = "kept";
    for (const char* scene : {"Battle", "Main", "Title"}) {
        SCOPED_TRACE(scene);
        auto l = send({{"cmd", "load"}, {"scene", scene}});
        ASSERT_TRUE(l["ok"]) << l.dump();
        EXPECT_EQ(AccountManager::instance, client);
        EXPECT_EQ(AccountManager::instance->getOpponentInfo().record_id, "kept");
        EXPECT_TRUE(send({{"cmd", "state"}}).contains("account"));
    }
}

TEST_F(AccountDriverTest, StartSetsTheDevicesNetworkStateAndRefusesABadServer) {
    // Both states are forced by the start command, so the result does not depend on the network of
    // the machine.
    for (bool online : {false, true}) {
        auto a = send({{"cmd", "start"},
                       {"dataDir", dataDir.string()},
                       {"sceneDir", std::string(TWINLINE_SOURCE_DIR) + "/tests/account/scenes"},
                       {"scene", "AccountProbe"},
                       {"online", online}});
        ASSERT_TRUE(a["ok"]) << a.dump();
        EXPECT_EQ(Config::isConnectedInternet(), online);
    }
    auto bad = send({{"cmd", "start"}, {"server", "gopher://x"}});
    EXPECT_FALSE(bad["ok"]);
}

TEST_F(AccountDriverTest, WithTheLocalServerAPlayerRegistersWithNoSetUp) {
    // Removed for this test, so that a value set on the machine cannot change the network state
    // checked below.
    ScopedEnv offline("TWINLINE_OFFLINE", nullptr);
    ASSERT_TRUE(start("local")["ok"]);
    // The first frame came before the server: it answers a little later.
    ASSERT_TRUE(waitFor([&] { return am().apiURL.rfind("http://127.0.0.1:", 0) == 0; }, 30)) << am().apiURL;
    // The real device again: a loopback server counts as reachable, unless the state is forced.
    DesktopDevice& real = session->host().device();
    // Puts the host's own device in place of the one the fixture uses, because the loopback rule
    // is to be tested on the real one.
    Services::device = &real;
    EXPECT_TRUE(Config::isConnectedInternet());
    // A forced state wins over the loopback rule, and nullopt gives the decision back to the
    // device.
    real.setOnline(false);
    EXPECT_FALSE(Config::isConnectedInternet());
    real.setOnline(std::nullopt);
    const std::string name = uniqueName("local");
    am().registerUser(name, "secret-pass", name + "@example.com", "");
    ASSERT_TRUE(waitFor([&] { return reports.count("register") == 1; }));
    EXPECT_TRUE(reports.last("register")->ok) << reports.last("register")->message;
    EXPECT_EQ(send({{"cmd", "state"}})["account"]["username"], name);
    ASSERT_TRUE(settle());
    ASSERT_NE(session->host().localServer(), nullptr);
    // Read before the session ends, since the host and its server object go with it.
    const pid_t child = session->host().localServer()->childPid();
    ASSERT_GT(child, 0);
    session.reset();  // the game ends
    EXPECT_NE(::kill(child, 0), 0) << "the server ended with the game";
}

}  // namespace
}  // namespace tw::test
