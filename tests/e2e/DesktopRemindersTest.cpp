#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/InstanceSocket.h"
#include "platform/notify/ChildProcess.h"
#include "platform/notify/ReminderFile.h"
#include "platform/notify/SystemdNotifications.h"
#include "platform/store/OpenStore.h"

namespace tw {

namespace fs = std::filesystem;

namespace {

// An environment variable set for one test and put back after it.
struct ScopedEnv {
    std::string name;
    // Empty when the variable was not set, which differs from set to an empty text: the first is
    // unset again at the end, the second is written back.
    std::optional<std::string> old;
    // The old value is copied because the text getenv points to may change with the setenv below.
    // Passing nullopt removes the variable for the test.
    ScopedEnv(std::string n, const std::optional<std::string>& value) : name(std::move(n)) {
        if (const char* v = std::getenv(name.c_str())) old = v;
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    ~ScopedEnv() {
        if (old)
            ::setenv(name.c_str(), old->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
};

// A Unix socket's path holds at most 107 bytes, and the sockets of these tests live in this
// folder: its name stays short, and a TMPDIR too long to hold it gives way to /tmp.
struct TempDir {
    fs::path path;
    TempDir() {
        // The process id and this counter make each folder of a run different, even when two are
        // made in one test.
        static int made = 0;
        fs::path base = fs::temp_directory_path();
        // With a base of 60 bytes, "/tw_rem_" adds 8, a long process id 7, "_" and a two-digit
        // counter 3, and "/run/twinline.sock" 18: 96 in all, which stays under the limit.
        if (base.string().size() > 60) base = "/tmp";
        path = base / ("tw_rem_" + std::to_string(::getpid()) + "_" + std::to_string(++made));
        // Process ids come round again, so a folder left by a killed run may have this name and
        // must not lend its files to the test.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

// A file that does not exist reads as empty text, so a log nobody has written to means no calls
// and no notifications.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Stand-ins for systemd-run and systemctl: each call appends its arguments, one a line, and
// an end mark to calls.log, then exits with `code`.
void writeStandIns(const fs::path& bin, int code) {
    fs::create_directories(bin);
    // Both names write to one log, so the order of calls is kept across the two programs.
    for (const char* name : {"systemd-run", "systemctl"}) {
        fs::path p = bin / name;
        // The script uses only what the shell has built in, so it also runs when PATH holds
        // nothing but this folder. An argument with a line break would be read back as two.
        std::ofstream(p)
            << "#!/bin/sh\n{ printf '%s\\n' \"$0\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; "
               "echo '--end--'; } >> \""
            << (bin / "calls.log").string() << "\"\nexit " << code << "\n";
        // The stream above is a temporary that is closed by now. Without the execute right the
        // script could not be started.
        fs::permissions(p, fs::perms::owner_all);
    }
}

std::vector<std::vector<std::string>> readCalls(const fs::path& bin) {
    // One open call is always at the back; each end mark opens the next. The last one, still open
    // at the end of the log, is removed, so an empty log gives no calls.
    std::vector<std::vector<std::string>> calls(1);
    std::istringstream in(readAll(bin / "calls.log"));
    for (std::string line; std::getline(in, line);) {
        if (line == "--end--") {
            calls.emplace_back();
        } else {
            // The first line of a call is the script's path as started, such as
            // /tmp/x/bin/systemctl, and is cut down to systemctl so tests need not know the
            // folder.
            if (calls.back().empty()) line = fs::path(line).filename().string();
            calls.back().push_back(line);
        }
    }
    calls.pop_back();
    return calls;
}

// Compares whole arguments, so "--on-active=1s" is not found in "--on-active=11s".
bool hasArg(const std::vector<std::string>& call, const std::string& arg) {
    return std::find(call.begin(), call.end(), arg) != call.end();
}

LocalNotification reminder(double delay, std::string title, std::string data, bool exact = false) {
    LocalNotification n;
    n.delaySeconds = delay;
    n.title = std::move(title);
    n.message = "FREE +5 to keep playing!";
    n.data = std::move(data);
    n.exact = exact;
    return n;
}

// What a listening game hears on its socket.
struct Heard {
    // Guards got, which the socket's handler fills while the test waits.
    std::mutex m;
    std::condition_variable cv;
    // An entry without a value stands for a start that came from no notification.
    std::vector<std::optional<OpenedNotification>> got;
    // The handler keeps a pointer to this object, so Heard must outlive the socket. The tests
    // declare it before the InstanceSocket, which is therefore destroyed first.
    InstanceSocket::Handler handler() {
        return [this](std::optional<OpenedNotification> o) {
            std::lock_guard lock(m);
            got.push_back(std::move(o));
            cv.notify_all();
        };
    }
    // Here n is the total since the beginning, not the number still to come. Entries that are
    // already there count at once, and false means ten seconds went by.
    bool waitFor(size_t n) {
        std::unique_lock lock(m);
        return cv.wait_for(lock, std::chrono::seconds(10), [&] { return got.size() >= n; });
    }
};

}  // namespace

TEST(DesktopScheduler, EachReminderBecomesAUserTimerAndCancelStopsOnlyTheGamesOwn) {
    TempDir tmp;
    fs::path bin = tmp.path / "bin";
    writeStandIns(bin, 0);
    ScopedEnv path("PATH", bin.string() + ":" + std::getenv("PATH"));
    SystemdNotificationsConfig c;
    c.reminderDir = tmp.path / "state" / "reminders";
    // The "$" is there on purpose: the check of the command line below expects it doubled.
    c.executable = "/opt/tw$HOME/twinline";
    c.dataDir = "/home/p/saves";
    c.environment = {"DISPLAY=:5"};
    int first = 0, second = 0;
    {
        SystemdNotifications service(c);
        service.cancelAll();
        first = service.schedule(reminder(28800, "😍FREE +5 Rubies for You!", "free_rubies_5"));
        second = service.schedule(reminder(0.2, "Time to Relax!; rm -rf ~ $(id) `id` 'x'", "reminder", true));
        // The log and the reminder files are read only after this, when the commands asked for so
        // far have been run.
        service.flush();
        EXPECT_NE(first, second);

        auto calls = readCalls(bin);
        // One stop from cancelAll and one timer for each of the two reminders.
        ASSERT_EQ(calls.size(), 3u);
        // The pattern covers the game's own unit names only, so timers of other programs are left
        // running.
        EXPECT_EQ(calls[0],
                  (std::vector<std::string>{"systemctl", "--user", "stop", "twinline-reminder-*.timer"}));
        const auto& a = calls[1];
        EXPECT_EQ(a[0], "systemd-run");
        EXPECT_TRUE(hasArg(a, "--user"));
        EXPECT_TRUE(hasArg(a, "--unit=twinline-reminder-" + std::to_string(first)));
        EXPECT_TRUE(hasArg(a, "--on-active=28800s"));
        // A reminder that is not exact may fire up to five minutes late, which lets systemd group
        // wake-ups; the exact one below asks for one second.
        EXPECT_TRUE(hasArg(a, "--timer-property=AccuracySec=5min"));
        EXPECT_TRUE(hasArg(a, "--setenv=DISPLAY=:5"));
        // The command itself: the game and the id, "$" doubled against systemd's expansion.
        auto dashes = std::find(a.begin(), a.end(), "--");
        // What follows "--" is the command to run and no longer an option of systemd-run.
        ASSERT_NE(dashes, a.end());
        EXPECT_EQ(std::vector<std::string>(dashes + 1, a.end()),
                  (std::vector<std::string>{"/opt/tw$$HOME/twinline", "--show-notification",
                                            std::to_string(first)}));
        const auto& b = calls[2];
        EXPECT_TRUE(hasArg(b, "--on-active=1s")) << "a delay under a second still waits one";
        EXPECT_TRUE(hasArg(b, "--timer-property=AccuracySec=1s"));
        // No text of a reminder travels on a command line.
        for (const auto& call : calls)
            for (const auto& arg : call) {
                EXPECT_EQ(arg.find("Rubies"), std::string::npos) << arg;
                EXPECT_EQ(arg.find("rm -rf"), std::string::npos) << arg;
            }

        std::string error;
        auto file = readReminderFile(c.reminderDir, first, error);
        ASSERT_TRUE(file) << error;
        EXPECT_EQ(file->title, "😍FREE +5 Rubies for You!");
        EXPECT_EQ(file->data, "free_rubies_5");
        EXPECT_EQ(file->dataDir, "/home/p/saves");
        // The text full of shell characters comes back unchanged from the file, since it went
        // through no shell and no command line.
        auto tricky = readReminderFile(c.reminderDir, second, error);
        ASSERT_TRUE(tricky) << error;
        EXPECT_EQ(tricky->title, "Time to Relax!; rm -rf ~ $(id) `id` 'x'");
        // Read and write for the owner and nothing for others, because the file holds the
        // reminder's text and the path of the saves.
        EXPECT_EQ(fs::status(reminderPath(c.reminderDir, first)).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);

        service.cancelAll();
        service.flush();
        EXPECT_FALSE(fs::exists(reminderPath(c.reminderDir, first)));
        // The second cancelAll adds a single call to the three before, however many reminders
        // there were.
        EXPECT_EQ(readCalls(bin).size(), 4u);
    }
    // Ids go on in the next run, so no new timer takes a name still loaded.
    SystemdNotifications next(c);
    // The reminders were cancelled above, so the next id cannot depend on their files still being
    // there.
    EXPECT_GT(next.newId(), std::max(first, second));
}

TEST(DesktopScheduler, WithoutAUserSystemdOneFailureAndTheGameGoesOn) {
    TempDir tmp;
    fs::path bin = tmp.path / "bin";
    writeStandIns(bin, 1);  // as systemd-run says "Failed to connect to bus"
    SystemdNotificationsConfig c;
    c.reminderDir = tmp.path / "reminders";
    c.executable = "/usr/bin/twinline";
    {
        ScopedEnv path("PATH", bin.string());
        SystemdNotifications service(c);
        service.cancelAll();
        // Each call still returns a usable id although no timer can be made, so callers need no
        // special case for a desktop without systemd.
        for (int i = 0; i < 9; ++i) EXPECT_GT(service.schedule(reminder(60, "t", "reminder")), 0);
        service.flush();
        // Ten requests were made, one cancel and nine reminders, and just the first was tried.
        EXPECT_EQ(readCalls(bin).size(), 1u) << "tried once, then left alone for the run";
    }
    {
        // No systemd at all on PATH.
        ScopedEnv path("PATH", (tmp.path / "nothing").string());
        // With no program to find there is no log to read; the test is that the same calls return
        // and still give an id.
        SystemdNotifications service(c);
        service.cancelAll();
        EXPECT_GT(service.schedule(reminder(60, "t", "reminder")), 0);
        service.flush();
    }
}

TEST(InstanceSocketTest, DefaultPathOnlyInTheUsersOwnPrivateRuntimeFolder) {
    TempDir tmp;
    std::string why;
    {
        ScopedEnv run("XDG_RUNTIME_DIR", std::nullopt);
        EXPECT_FALSE(InstanceSocket::defaultPath(why));
    }
    // The modes are set by chmod afterwards, because those of a newly created folder depend on the
    // umask.
    fs::path open = tmp.path / "open", closed = tmp.path / "closed";
    fs::create_directories(open);
    fs::create_directories(closed);
    ::chmod(open.c_str(), 0755);
    ::chmod(closed.c_str(), 0700);
    {
        // Mode 0755 lets other users look into the folder, which is enough for it to be refused.
        ScopedEnv run("XDG_RUNTIME_DIR", open.string());
        EXPECT_FALSE(InstanceSocket::defaultPath(why));
    }
    {
        // A relative path would mean another folder for each working directory, so two starts
        // could miss each other.
        ScopedEnv run("XDG_RUNTIME_DIR", "relative/dir");
        EXPECT_FALSE(InstanceSocket::defaultPath(why));
    }
    ScopedEnv run("XDG_RUNTIME_DIR", closed.string());
    auto p = InstanceSocket::defaultPath(why);
    ASSERT_TRUE(p) << why;
    EXPECT_EQ(*p, closed / "twinline.sock");
}

TEST(InstanceSocketTest, TheRunningGameHearsALaterStartAndOnlyOneListens) {
    TempDir tmp;
    fs::path sock = tmp.path / "twinline.sock";
    Heard heard;
    std::string error;
    InstanceSocket game;
    ASSERT_TRUE(game.listen(sock, heard.handler(), error)) << error;
    EXPECT_EQ(fs::status(sock).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    InstanceSocket second;
    // The refused attempt must also leave the first game's socket in place, which the messages
    // sent next rely on.
    EXPECT_FALSE(second.listen(sock, heard.handler(), error)) << "a second game does not take over";

    // Larger than one short read is likely to bring, so the listener has to put the message
    // together before it reads it.
    const std::string big(10240, 'x');
    EXPECT_TRUE(InstanceSocket::handTo(sock, OpenedNotification{4, "free_rubies_10"}, error)) << error;
    // An opened notification with id -1 and no data must arrive as a value, different from the
    // plain start sent last as nullopt.
    EXPECT_TRUE(InstanceSocket::handTo(sock, OpenedNotification{-1, ""}, error)) << error;
    EXPECT_TRUE(InstanceSocket::handTo(sock, OpenedNotification{9, big}, error)) << error;
    EXPECT_TRUE(InstanceSocket::handTo(sock, std::nullopt, error)) << error;
    // Waits for all four at once; the checks below then also prove that they arrived in the order
    // sent.
    ASSERT_TRUE(heard.waitFor(4));
    EXPECT_EQ(heard.got[0], (OpenedNotification{4, "free_rubies_10"}));
    EXPECT_EQ(heard.got[1], (OpenedNotification{-1, ""}));
    EXPECT_EQ(heard.got[2], (OpenedNotification{9, big}));
    EXPECT_FALSE(heard.got[3].has_value());

    // Garbage, a wrong shape and an oversized message are dropped; the game keeps listening.
    auto raw = [&](const std::string& bytes) {
        // Writes straight to the socket, since handTo can only produce well-formed messages.
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // The structure starts as zeros and one byte is left out of the copy, so the path always
        // ends in a zero.
        std::strncpy(addr.sun_path, sock.c_str(), sizeof addr.sun_path - 1);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        size_t done = 0;
        while (done < bytes.size()) {
            // One send may take only part of the bytes, hence the loop. The listener may hang up
            // on the oversized message early; MSG_NOSIGNAL turns that into an error here instead
            // of a SIGPIPE that would end the test.
            ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::close(fd);
    };
    raw("not json\n");
    // The right fields, but the id is a text instead of a number.
    raw(R"({"id":"4","data":"free_rubies_10"})"
        "\n");
    // The id is fine but the data is missing.
    raw(R"({"id":4})"
        "\n");
    // Ten bytes over the limit and without a line end, so the listener must stop at the size and
    // not wait for the end of the line.
    raw(std::string(InstanceSocket::kMaxMessageBytes + 10, '{'));
    EXPECT_TRUE(InstanceSocket::handTo(sock, OpenedNotification{5, "free_rubies_2"}, error)) << error;
    ASSERT_TRUE(heard.waitFor(5));
    // The good message was sent last, so with exactly five entries none of the four bad ones
    // reached the handler.
    EXPECT_EQ(heard.got.size(), 5u);
    EXPECT_EQ(heard.got[4], (OpenedNotification{5, "free_rubies_2"}));

    game.stop();
    EXPECT_FALSE(fs::exists(sock));
    EXPECT_FALSE(InstanceSocket::handTo(sock, OpenedNotification{4, "x"}, error)) << "nobody listens now";
}

TEST(InstanceSocketTest, ASocketLeftByACrashedGameIsTakenOver) {
    TempDir tmp;
    fs::path sock = tmp.path / "twinline.sock";
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, sock.c_str(), sizeof addr.sun_path - 1);
    // Bound but never set to listen, so a connection to it is refused, just as after a crash.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);  // the file stays, nobody listens
    Heard heard;
    std::string error;
    InstanceSocket game;
    // The file exists here as it does for the second game in the test above; what differs is that
    // nobody answers on it.
    ASSERT_TRUE(game.listen(sock, heard.handler(), error)) << error;
    EXPECT_TRUE(InstanceSocket::handTo(sock, OpenedNotification{3, "free_rubies_5"}, error)) << error;
    EXPECT_TRUE(heard.waitFor(1));
}

namespace {
// The real program in its show mode under its own session bus with the test's notification
// server, which activates or closes what it is shown.
struct ShowRun : ::testing::Test {
    TempDir tmp;
    fs::path state, run, log;
    // Made in SetUp, once the folders are known, and still empty when the test is skipped.
    std::unique_ptr<ScopedEnv> stateEnv, runEnv;
    void SetUp() override {
        // Both the session starter and the Python modules of the notification server are needed;
        // without either the tests are skipped and not failed.
        if (!fs::exists("/usr/bin/dbus-run-session") ||
            std::system("/usr/bin/python3 -c 'import dbus, gi' 2>/dev/null") != 0)
            GTEST_SKIP() << "needs dbus-run-session and python3-dbus";
        state = tmp.path / "state";
        run = tmp.path / "run";
        log = tmp.path / "notify.log";
        fs::create_directories(run);
        ::chmod(run.c_str(), 0700);
        // The program started later inherits these, so it looks for reminders and for the game's
        // socket inside the test's folder.
        stateEnv = std::make_unique<ScopedEnv>("XDG_STATE_HOME", state.string());
        runEnv = std::make_unique<ScopedEnv>("XDG_RUNTIME_DIR", run.string());
    }
    void TearDown() override {
        // TearDown also runs after a skipped SetUp, where resetting an empty pointer does nothing.
        runEnv.reset();
        stateEnv.reset();
    }
    // Three programs nested in one command line: the session bus starts the notification server,
    // which gets its log and mode and starts the game's program after the second "--".
    std::vector<std::string> showCommand(int id, const std::string& mode) {
        return {"dbus-run-session",
                "--",
                "/usr/bin/python3",
                std::string(TWINLINE_SOURCE_DIR) + "/tests/e2e/notify/fake_notifyd.py",
                log.string(),
                mode,
                "--",
                std::string(TWINLINE_BIN_DIR) + "/twinline",
                "--show-notification",
                std::to_string(id)};
    }
    // Returns once the whole session has ended, so the log is complete when the caller reads it. A
    // code below 0 is reported as a failure to run, with its reason.
    int show(int id, const std::string& mode) {
        std::string error;
        int code = runProgram(showCommand(id, mode), error);
        EXPECT_GE(code, 0) << error;
        return code;
    }
    std::vector<nlohmann::json> shown() {
        std::vector<nlohmann::json> out;
        std::istringstream in(readAll(log));
        // The server writes one JSON object a line; a line that cannot be parsed throws and so
        // fails the test.
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
};
}  // namespace

TEST_F(ShowRun, AFiredReminderIsShownAndActivatingItReachesTheRunningGame) {
    std::string error;
    // The title holds an emoji and the message holds markup characters, to see how each one
    // reaches the server.
    ReminderFile r{7, "😍FREE +5 Rubies for You!", "FREE +5 <b>now</b> & then", "free_rubies_5", ""};
    ASSERT_TRUE(writeReminderFile(state / "twinline" / "reminders", r, error)) << error;
    Heard heard;
    InstanceSocket game;
    // Must listen before the reminder is shown, or activating it would find no game and start one.
    ASSERT_TRUE(game.listen(run / "twinline.sock", heard.handler(), error)) << error;

    EXPECT_EQ(show(7, "activate"), 0);
    auto calls = shown();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["app_name"], "Twinline");
    EXPECT_EQ(calls[0]["summary"], "😍FREE +5 Rubies for You!");
    // The body may hold markup for the server to interpret, so "<", ">" and "&" are written as
    // entities and the player sees them as typed.
    EXPECT_EQ(calls[0]["body"], "FREE +5 &lt;b&gt;now&lt;/b&gt; &amp; then");
    // "default" is the action a notification server reports for a click on the notification
    // itself.
    EXPECT_EQ(calls[0]["actions"][0], "default");
    EXPECT_EQ(calls[0]["hints"]["desktop-entry"], "twinline");
    EXPECT_EQ(calls[0]["expire_timeout"], 0) << "stays until the player answers it";
    EXPECT_EQ(calls[0]["app_icon"], (state / "twinline" / "twinline.png").string())
        << "drawn at the first showing";
    EXPECT_TRUE(fs::exists(state / "twinline" / "twinline.png"));
    ASSERT_TRUE(heard.waitFor(1));
    EXPECT_EQ(heard.got[0], (OpenedNotification{7, "free_rubies_5"}));
    EXPECT_FALSE(fs::exists(reminderPath(state / "twinline" / "reminders", 7))) << "shown once";
}

TEST_F(ShowRun, AClosedReminderOpensNothingAndBadIdsEndQuietly) {
    std::string error;
    ReminderFile r{8, "Time to Relax!", "😍A lot of levels remain! PLAY NOW!", "reminder", ""};
    ASSERT_TRUE(writeReminderFile(state / "twinline" / "reminders", r, error)) << error;
    Heard heard;
    InstanceSocket game;
    ASSERT_TRUE(game.listen(run / "twinline.sock", heard.handler(), error)) << error;
    EXPECT_EQ(show(8, "close"), 0);
    EXPECT_EQ(shown().size(), 1u);

    // A reminder that was never scheduled, or a broken file: nothing is shown.
    EXPECT_EQ(show(99, "activate"), 1);
    // Readable JSON whose title is a number, so it fails on the type of a field and not on its
    // syntax.
    std::ofstream(state / "twinline" / "reminders" / "9.json") << "{\"id\": 9, \"title\": 5}";
    EXPECT_EQ(show(9, "activate"), 1);
    // Still the one from the closed reminder: neither bad id reached the server.
    EXPECT_EQ(shown().size(), 1u);
    {
        // No session bus at all: one log line, a clean exit.
        ASSERT_TRUE(writeReminderFile(state / "twinline" / "reminders", r, error)) << error;
        // The program is started directly this time, without a session of its own, and the address
        // leads to a socket that does not exist.
        ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (tmp.path / "no-bus").string());
        EXPECT_EQ(
            runProgram({std::string(TWINLINE_BIN_DIR) + "/twinline", "--show-notification", "8"}, error), 0)
            << error;
    }
    EXPECT_TRUE(heard.got.empty());
}

namespace {
// The stored rubies, read without a write lock while the game runs; none before it stored them.
std::optional<int> storedRubies(const fs::path& dataDir) {
    sqlite3* db = nullptr;
    std::optional<int> out;
    // A read-only open does not create the file, so before the game has made its store this fails
    // and the result stays empty.
    if (sqlite3_open_v2(storeFile(dataDir).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        // Waits up to a second for a lock the running game may hold, instead of giving up at once.
        sqlite3_busy_timeout(db, 1000);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = 'ruby_total'", -1, &st, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            out = sqlite3_column_int(st, 0);
        // Does nothing on the null statement that a failed prepare leaves.
        sqlite3_finalize(st);
    }
    // Needed even when opening failed, since SQLite usually hands out a handle then as well.
    sqlite3_close(db);
    return out;
}

// The process listening on a Unix socket.
pid_t listenerOf(const fs::path& sock) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, sock.c_str(), sizeof addr.sun_path - 1);
    ucred cred{};
    socklen_t len = sizeof cred;
    // SO_PEERCRED on a connected Unix socket gives the process at the other end. Nothing is sent,
    // so the game gets no message from this.
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
              ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0;
    ::close(fd);
    // Process ids of programs start above 0, so 0 can stand for nobody listening.
    return ok ? cred.pid : 0;
}
}  // namespace

TEST_F(ShowRun, ActivatedWhileNoGameRunsItStartsOneOpenedFromIt) {
    fs::path bin = tmp.path / "bin", data = tmp.path / "data";
    writeStandIns(bin, 1);  // the started game must never reach the machine's own systemd
    // The rest of PATH is kept because the session starter is looked up there.
    ScopedEnv path("PATH", bin.string() + ":" + std::getenv("PATH"));
    // SDL's dummy drivers let the game run without a screen or a sound device.
    ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
    std::string error;
    // The last field names the folder of the saves; the started game must use it, which is why the
    // rubies are looked for there.
    ReminderFile r{4, "+10 Rubies FREE!", "Wow! FREE +10 Rubies! PLAY NOW!", "free_rubies_10", data.string()};
    ASSERT_TRUE(writeReminderFile(state / "twinline" / "reminders", r, error)) << error;

    std::vector<std::string> args = showCommand(4, "activate");
    std::vector<char*> argv;
    // These pointers lead into the strings of args, which must stay unchanged until the process
    // has been started.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t session = 0;
    // Started without waiting, unlike show, because the test has to watch the game and close it
    // while it runs.
    ASSERT_EQ(posix_spawnp(&session, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    // The shower becomes the game, on the reminder's saves; it pays at its first frame.
    std::optional<int> rubies;
    // Up to 600 looks, 100 ms apart, so a minute at most. An empty result also differs from 40 and
    // keeps the loop going.
    for (int i = 0; i < 600 && rubies != 40; ++i) {
        ::usleep(100'000);
        rubies = storedRubies(data);
    }
    // A new player's 30 rubies and the 10 of this reminder.
    EXPECT_EQ(rubies, 40);
    // Closed as a player closes its window; the notification server then ends with it.
    pid_t game = listenerOf(run / "twinline.sock");
    EXPECT_GT(game, 0);
    // Checked first, because kill with 0 would signal the test's own process group.
    if (game > 0) ::kill(game, SIGTERM);
    int status = 0;
    // The session ends only after the game and the server in it, so the log is final from here on.
    ASSERT_EQ(::waitpid(session, &status, 0), session);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0]["summary"], "+10 Rubies FREE!");
}

TEST(WindowedReminders, AStartFromANotificationPaysOrHandsItToTheRunningGame) {
    TempDir tmp;
    fs::path bin = tmp.path / "bin", run = tmp.path / "run", data = tmp.path / "data";
    writeStandIns(bin, 1);  // never the machine's own systemd
    fs::create_directories(run);
    ::chmod(run.c_str(), 0700);
    ScopedEnv path("PATH", bin.string() + ":" + std::getenv("PATH"));
    ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
    ScopedEnv state("XDG_STATE_HOME", (tmp.path / "state").string());
    ScopedEnv runtime("XDG_RUNTIME_DIR", run.string());
    const std::string game = std::string(TWINLINE_BIN_DIR) + "/twinline";
    // Builds the command of a start from a notification. The frame count decides how long the
    // program runs if it becomes the game itself.
    auto opened = [&](int id, const std::string& d, int frames) {
        return std::vector<std::string>{game,
                                        "--software-renderer",
                                        "--data-dir",
                                        data.string(),
                                        "--quit-after-frames",
                                        std::to_string(frames),
                                        "--opened-from-notification",
                                        std::to_string(id),
                                        "--notification-data",
                                        d};
    };
    std::string error;
    // No game runs: this one starts and pays.
    ASSERT_EQ(runProgram(opened(5, "free_rubies_2", 30), error), 0) << error;

    // A game runs; later starts from notifications hand them over and end at once.
    std::vector<std::string> argsA = {game,          "--software-renderer", "--data-dir",
                                      data.string(), "--quit-after-frames", "360"};
    std::vector<char*> argvA;
    for (auto& a : argsA) argvA.push_back(a.data());
    argvA.push_back(nullptr);
    pid_t a = 0;
    ASSERT_EQ(posix_spawn(&a, argvA[0], nullptr, nullptr, argvA.data(), environ), 0);
    // Up to ten seconds for the first game to open its socket; a start made earlier would find no
    // one to hand its notification to.
    for (int i = 0; i < 200 && !fs::exists(run / "twinline.sock"); ++i) ::usleep(50'000);
    ASSERT_TRUE(fs::exists(run / "twinline.sock"));
    // A start that played its 100000 frames would need 10000 frames a second to end within ten
    // seconds, so three quick ends mean that none of them ran as a game.
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(runProgram(opened(4, "free_rubies_10", 100000), error), 0) << error;
    // The same id and data again: it is handed over like the first, but must add nothing to the
    // total.
    EXPECT_EQ(runProgram(opened(4, "free_rubies_10", 100000), error), 0) << "paid once: " << error;
    // Ten kilobytes of data that name no reward must pass through without harm to the running game
    // and without a payment.
    EXPECT_EQ(runProgram(opened(6, std::string(10240, 'x'), 100000), error), 0) << error;
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10)) << "handed over, not run";
    int status = 0;
    // The game has to end by itself after its 360 frames before its store is opened here, so that
    // its last writes are in it.
    ASSERT_EQ(::waitpid(a, &status, 0), a);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(fs::exists(run / "twinline.sock"));

    auto store = openPlayerStore(data.string());
    ASSERT_TRUE(store.store) << store.error;
    // The start value 30, then 2 from the first run and 10 from id 4 counted once, with nothing
    // for id 6: 42.
    EXPECT_EQ(store.store->getInt("ruby_total", 30), 30 + 2 + 10);
}

}  // namespace tw
