/*
 * Runs the built program through the shell and judges it by exit codes and output. One test feeds
 * a file of commands to standard input and parses each line of standard output as an answer; the
 * other only checks command-line flags. Both skip when the program has not been built.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

using nlohmann::json;

// The real program: lines in, lines out, exit code 0 after "quit".
TEST(DriverProcess, AnswersOneLinePerCommandAndQuits) {
    std::string bin = std::string(TWINLINE_BIN_DIR) + "/twinline";
    if (!std::filesystem::exists(bin)) GTEST_SKIP() << "twinline is not built";
    auto dir = std::filesystem::temp_directory_path() / ("tw_proc_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        // The enclosing block closes the stream, so every line is on disk before the program reads
        // the file.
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
    // Errors go to their own file, because any stray text among the answers would make json::parse
    // throw.
    std::string cmd = bin + " --headless --drive < " + (dir / "in.txt").string() + " > " +
                      (dir / "out.txt").string() + " 2> " + (dir / "err.txt").string();
    int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 0);
    std::ifstream out(dir / "out.txt");
    std::vector<json> answers;
    for (std::string line; std::getline(out, line);) answers.push_back(json::parse(line));
    // Seven lines go in. The blank one and the one after quit get no answer, and the broken one
    // gets an error, which leaves five.
    ASSERT_EQ(answers.size(), 5u);
    EXPECT_EQ(answers[0]["ok"], true) << answers[0];
    EXPECT_EQ(answers[1]["ok"], false);
    EXPECT_EQ(answers[2]["scene"], "Title");
    EXPECT_TRUE(answers[2]["controls"].is_object());
    EXPECT_EQ(answers[3]["ok"], true);
    EXPECT_EQ(answers[4]["ok"], true);
    std::filesystem::remove_all(dir);
}

TEST(AppFlags, HelpVersionAndBadInputExitAsUsual) {
    std::string bin = std::string(TWINLINE_BIN_DIR) + "/twinline";
    if (!std::filesystem::exists(bin)) GTEST_SKIP() << "twinline is not built";
    auto run = [&](const std::string& args) {
        int rc = std::system((bin + " " + args + " > /dev/null 2>&1").c_str());
        // A run ended by a signal has no exit status and gives -1.
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    };
    EXPECT_EQ(run("--help"), 0);
    EXPECT_EQ(run("--version"), 0);
    EXPECT_NE(run("--size 12by9 --screenshot /tmp/x.png"), 0);
    EXPECT_NE(run("--no-such-flag"), 0);
    EXPECT_NE(run("--headless --screenshot /tmp/tw_missing_scene.png --scene NoSuchScene"), 0);
}

}  // namespace
