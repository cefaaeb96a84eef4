/*
 * Runs the built twinline program as a separate process and judges it from outside, by its output
 * lines, exit code and child processes. One test feeds a command file through the shell, one talks
 * over a pipe to a forked game and kills it, and the last tries command-line flags. They skip when
 * the binary is absent, and the first two work in a temporary folder named after the test's
 * process id.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

namespace {

using nlohmann::json;

// The real program: lines in, lines out, exit code 0 after "quit".
TEST(DriverProcess, AnswersOneLinePerCommandAndQuits) {
    std::string bin = std::string(TWINLINE_BIN_DIR) + "/twinline";
    if (!std::filesystem::exists(bin)) GTEST_SKIP() << "twinline is not built";
    auto dir = std::filesystem::temp_directory_path() / ("tw_proc_" + std::to_string(::getpid()));
    // Process ids are reused, so a folder left by an earlier run could bear the same name and
    // bring its saved data along.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        std::ofstream in(dir / "in.txt");
        in << json{{"cmd", "start"}, {"dataDir", (dir / "data").string()}, {"seed", 3}}.dump() << "\n";
        in << "this is not json\n";
        in << "\n";  // blank lines are skipped
        in << R"({"cmd":"state"})"
           << "\n";
        in << R"({"cmd":"storeSet","key":"k","value":"v"})"
           << "\n";
        in << R"({"cmd":"quit"})"
           << "\n";
        in << R"({"cmd":"state"})"
           << "\n";  // after quit: not read
    }
    std::string cmd = bin + " --headless --drive < " + (dir / "in.txt").string() + " > " +
                      (dir / "out.txt").string() + " 2> " + (dir / "err.txt").string();
    int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 0);
    std::ifstream out(dir / "out.txt");
    // A line that isn't JSON makes parse throw, so stray text on stdout fails the test; stderr
    // goes to its own file.
    std::vector<json> answers;
    for (std::string line; std::getline(out, line);) answers.push_back(json::parse(line));
    // Seven lines went in: the blank one and the "state" after "quit" get no answer, which leaves
    // start, the bad line, state, storeSet and quit.
    ASSERT_EQ(answers.size(), 5u);
    EXPECT_EQ(answers[0]["ok"], true) << answers[0];
    EXPECT_EQ(answers[1]["ok"], false);
    EXPECT_EQ(answers[2]["scene"], "Title");
    EXPECT_TRUE(answers[2]["controls"].is_object());
    EXPECT_EQ(answers[3]["ok"], true);
    EXPECT_EQ(answers[4]["ok"], true);
    std::filesystem::remove_all(dir);
}

// A game killed outright (kill -9) leaves no server of its own running.
TEST(DriverProcess, TheLocalServerEndsWithAGameThatWasKilled) {
    std::string bin = std::string(TWINLINE_BIN_DIR) + "/twinline";
    if (!std::filesystem::exists(bin)) GTEST_SKIP() << "twinline is not built";
    auto dir = std::filesystem::temp_directory_path() / ("tw_kill_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    int in[2];
    ASSERT_EQ(::pipe(in), 0);
    const pid_t game = ::fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
        ::dup2(in[0], 0);
        ::close(in[1]);
        // The answers are not read here, so output is discarded. If exec fails, _exit ends the
        // child at once, before it can run on into the rest of the test as a second copy.
        const int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
        ::execl(bin.c_str(), bin.c_str(), "--headless", "--drive", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(in[0]);
    const std::string start =
        json{{"cmd", "start"}, {"dataDir", (dir / "data").string()}, {"server", "local"}}.dump() + "\n";
    ASSERT_EQ(::write(in[1], start.data(), start.size()), ssize_t(start.size()));
    // The game's server: named in its folder once it listens.
    const auto portFile = dir / "data" / "server" / "server.json";
    pid_t server = -1;
    // Polls for at least 30 s (3000 waits of 10 ms). With exceptions off, a missing or
    // half-written file parses to a discarded value, which is no object, so the loop just tries
    // again.
    for (int i = 0; i < 3000 && server <= 0; ++i) {
        std::ifstream f(portFile);
        json j = json::parse(f, nullptr, false);
        if (j.is_object()) server = j.value("pid", -1);
        if (server <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(server, 0) << "the game started no server";
    ::kill(game, SIGKILL);
    // The pipe's write end is closed only after the killed game is reaped, so the game never sees
    // an end of input and SIGKILL alone ends it.
    int status = 0;
    ::waitpid(game, &status, 0);
    ::close(in[1]);
    // Gone (or, where nothing reaps orphans, a zombie that runs no more).
    auto running = [server] {
        std::ifstream stat("/proc/" + std::to_string(server) + "/stat");
        std::string all;
        if (!std::getline(stat, all)) return false;
        // The process name stands in parentheses and may itself hold spaces or ')', so the search
        // starts from the end. In "812 (twinline) S 1" the last ')' is at 13 and the state letter
        // at 15.
        const size_t close = all.rfind(')');
        return close != std::string::npos && close + 2 < all.size() && all[close + 2] != 'Z';
    };
    bool gone = false;
    for (int i = 0; i < 500 && !gone; ++i) {
        gone = !running();
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A server that outlived the wait is killed here, so a failing test leaves no process behind.
    if (!gone) ::kill(server, SIGKILL);
    EXPECT_TRUE(gone) << "the server outlived its game by more than 5 s";
    std::filesystem::remove_all(dir);
}

TEST(AppFlags, HelpVersionAndBadInputExitAsUsual) {
    std::string bin = std::string(TWINLINE_BIN_DIR) + "/twinline";
    if (!std::filesystem::exists(bin)) GTEST_SKIP() << "twinline is not built";
    // Gives the exit code, or -1 if the shell did not exit normally, so a success check can't pass
    // by accident.
    auto run = [&](const std::string& args) {
        int rc = std::system((bin + " " + args + " > /dev/null 2>&1").c_str());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    };
    EXPECT_EQ(run("--help"), 0);
    EXPECT_EQ(run("--version"), 0);
    EXPECT_NE(run("--size 12by9 --screenshot /tmp/x.png"), 0);
    EXPECT_NE(run("--no-such-flag"), 0);
    EXPECT_NE(run("--headless --screenshot /tmp/tw_missing_scene.png --scene NoSuchScene"), 0);
}

}  // namespace
