/*
 * Turns reminders into systemd timers without making the caller wait. Public calls settle ids and
 * command lines on the calling thread and queue the slow work, which one worker thread runs in the
 * order it was posted. The mutex guards the queue and its two flags but not _nextId, which is left
 * to the calling thread, so jobs take copies of what they need. The first command that fails marks
 * the service unavailable, and from then on no further command is started.
 */
#include "platform/notify/SystemdNotifications.h"

#include <spdlog/spdlog.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "platform/notify/ChildProcess.h"
#include "platform/notify/ReminderFile.h"

namespace tw {

namespace {
// systemd expands "$NAME" in the command of a unit; "$$" is a plain "$".
std::string unitArgument(const std::string& s) {
    // "a$b" becomes "a$$b", which systemd turns back into "a$b".
    std::string out;
    for (char c : s) {
        if (c == '$') out += '$';
        out += c;
    }
    return out;
}

// Refuses control characters, such as a line break. The bytes are read as unsigned so that UTF-8
// text, whose bytes lie above 0x7F, is not taken for negative values below 0x20.
bool plainValue(const std::string& v) {
    for (unsigned char c : v)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

// The name has no .json extension, so the scan for reminders and the clean-up in cancelAll() both
// pass over it.
std::filesystem::path counterPath(const std::filesystem::path& dir) { return dir / "next-id"; }
}  // namespace

SystemdNotifications::SystemdNotifications(SystemdNotificationsConfig config)
    : _config(std::move(config)), _opened(_config.opened) {
    // Ids go on across runs, so a new timer never takes the name of a unit still loaded.
    std::error_code ec;
    long next = 1;
    if (std::ifstream in(counterPath(_config.reminderDir)); in) {
        long v = 0;
        if (in >> v && v > 0 && v < INT_MAX) next = v;
    }
    // Reminder files can push the counter further: with 5 in the counter file and a 9.json
    // present, the next id is 10. A stem that is not wholly a number, such as "12a", is ignored.
    for (auto it = std::filesystem::directory_iterator(_config.reminderDir, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (it->path().extension() != ".json") continue;
        char* end = nullptr;
        std::string stem = it->path().stem().string();
        long v = std::strtol(stem.c_str(), &end, 10);
        if (end && *end == 0 && v >= next && v < INT_MAX) next = v + 1;
    }
    _nextId = static_cast<int>(next);
    // Started last, once the configuration and _nextId are set.
    _worker = std::thread([this] { _run(); });
}

SystemdNotifications::~SystemdNotifications() {
    {
        std::lock_guard lock(_mutex);
        // Set under the mutex, so the worker cannot miss it between testing its condition and
        // going to sleep.
        _stop = true;
    }
    _wake.notify_all();
    _worker.join();
}

std::vector<std::string> SystemdNotifications::cancelCommand() {
    return {"systemctl", "--user", "stop", std::string(kUnitPrefix) + "*.timer"};
}

std::vector<std::string> SystemdNotifications::sessionEnvironment() {
    std::vector<std::string> out;
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR",
          "XDG_STATE_HOME", "XDG_DATA_HOME", "TWINLINE_DATA_DIR", "TWINLINE_ASSET_DIR"}) {
        const char* v = std::getenv(name);
        if (v && *v && plainValue(v)) out.push_back(std::string(name) + "=" + v);
    }
    return out;
}

std::vector<std::string> SystemdNotifications::scheduleCommand(const LocalNotification& n) const {
    double d = n.delaySeconds;
    // Rounds up to whole seconds, with 1 as the least: 90.4 gives 91, while 0.2, a negative delay
    // and NaN give 1. The cap of 1e9 is applied before the cast to keep the value within a long.
    long seconds = std::isfinite(d) && d > 1 ? static_cast<long>(std::ceil(std::min(d, 1e9))) : 1;
    std::vector<std::string> argv = {
        "systemd-run",
        "--user",
        "--quiet",
        "--collect",
        "--unit=" + std::string(kUnitPrefix) + std::to_string(n.id),
        "--description=Twinline reminder",
        "--on-active=" + std::to_string(seconds) + "s",
        std::string("--timer-property=AccuracySec=") + (n.exact ? "1s" : "5min")};
    for (const auto& e : _config.environment) argv.push_back("--setenv=" + e);
    // Ends the options of systemd-run; what follows is the command the timer starts.
    argv.push_back("--");
    argv.push_back(unitArgument(_config.executable));
    argv.push_back("--show-notification");
    argv.push_back(std::to_string(n.id));
    return argv;
}

void SystemdNotifications::cancelAll() {
    _post([this] {
        _runCommand(cancelCommand());
        std::error_code ec;
        for (auto it = std::filesystem::directory_iterator(_config.reminderDir, ec);
             !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
            if (it->path().extension() == ".json") std::filesystem::remove(it->path(), ec);
    });
}

int SystemdNotifications::newId() {
    int id = _nextId;
    // INT_MAX - 1 is the last id handed out, after which numbering starts again at 1, so the
    // addition cannot overflow.
    _nextId = _nextId >= INT_MAX - 1 ? 1 : _nextId + 1;
    int next = _nextId;
    // The file holds the next id to give, not the last one given.
    _post([this, next] {
        std::error_code ec;
        std::filesystem::create_directories(_config.reminderDir, ec);
        std::ofstream(counterPath(_config.reminderDir), std::ios::trunc) << next << "\n";
    });
    return id;
}

int SystemdNotifications::schedule(const LocalNotification& notification) {
    LocalNotification n = notification;
    if (n.id <= 0) n.id = newId();
    // An id chosen by the caller moves the allocator past it: with _nextId at 4, id 9 makes the
    // next one 10. An id that has just come from newId() is already below _nextId.
    if (n.id >= _nextId && n.id < INT_MAX - 1) _nextId = n.id + 1;
    ReminderFile file{n.id, n.title, n.message, n.data, _config.dataDir};
    std::vector<std::string> command = scheduleCommand(n);
    _post([this, file = std::move(file), command = std::move(command)] {
        if (_unavailable) return;
        std::string error;
        // The file is written before the timer is created, since a delay of one second could
        // otherwise fire with no text to show.
        if (!writeReminderFile(_config.reminderDir, file, error)) {
            spdlog::warn("reminders: {}", error);
            return;
        }
        _runCommand(command);
    });
    return n.id;
}

bool SystemdNotifications::_runCommand(const std::vector<std::string>& argv) {
    if (_unavailable) return false;
    std::string error;
    int code = runProgram(argv, error);
    if (code == 0) return true;
    // exchange() returns the old value, so just the first failure is logged.
    if (!_unavailable.exchange(true)) {
        if (code < 0)
            spdlog::info("reminders: no user systemd here ({}); the game plays on without them", error);
        else
            spdlog::info(
                "reminders: {} exited with {}; no user systemd session, the game plays on without them",
                argv[0], code);
    }
    return false;
}

void SystemdNotifications::flush() {
    std::unique_lock lock(_mutex);
    // An empty queue is not enough, because a job leaves it before it runs; _busy covers that
    // time. Calling flush() from inside a job would therefore wait forever.
    _idle.wait(lock, [this] { return _jobs.empty() && !_busy; });
}

void SystemdNotifications::_post(std::function<void()> job) {
    {
        std::lock_guard lock(_mutex);
        _jobs.push_back(std::move(job));
    }
    _wake.notify_one();
}

void SystemdNotifications::_run() {
    std::unique_lock lock(_mutex);
    while (true) {
        _wake.wait(lock, [this] { return _stop || !_jobs.empty(); });
        // Queued work is finished before the end: a closing game still hands its schedule over.
        if (_jobs.empty() && _stop) return;
        auto job = std::move(_jobs.front());
        _jobs.pop_front();
        _busy = true;
        // The job runs unlocked, so _post() can add work while a program is still running.
        lock.unlock();
        job();
        lock.lock();
        _busy = false;
        if (_jobs.empty()) _idle.notify_all();
    }
}

}  // namespace tw
