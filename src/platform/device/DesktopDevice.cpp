/*
 * Serves the game's requests to the system on a desktop: links, reachability, language, device id,
 * clocks and quitting. Opening a link starts a child process and hands its pid to a detached
 * thread, which reaps it. Device and waiter threads share one counter under a mutex; it rises
 * before a waiter starts and falls after the child is reaped, so zero means no opener is
 * outstanding. The destructor waits on that counter for a limited time, while waitForOpeners waits
 * without limit.
 */
#include "platform/device/DesktopDevice.h"

#include <fcntl.h>
#include <spawn.h>
#include <spdlog/spdlog.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

#include "platform/device/DeviceIdFile.h"
#include "platform/device/LinkPolicy.h"
#include "platform/device/LocaleLanguage.h"
#include "platform/device/Reachability.h"

extern char** environ;

namespace tw {

std::optional<PlatformKind> parsePlatformKind(std::string_view name) {
    std::string n(name);
    // Lowers only ASCII letters by hand, so the result does not depend on the process locale:
    // "iOS" becomes "ios".
    for (char& c : n)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (n == "android") return PlatformKind::Android;
    if (n == "ios") return PlatformKind::IOS;
    if (n == "desktop") return PlatformKind::Desktop;
    return std::nullopt;
}

// Openers still running; their waiter threads outlive the device if need be, so they share this.
struct DesktopDevice::Openers {
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
};

namespace {

// How long closing the device waits for openers before it leaves their waiters behind.
constexpr auto kCloseWait = std::chrono::seconds(1);

// Runs on the detached thread. It takes its arguments by value and touches no device member, so it
// may finish after the device is destroyed.
void waitForOpener(pid_t pid, std::string opener, std::shared_ptr<DesktopDevice::Openers> openers) {
    int status = 0;
    pid_t r;
    // A signal can interrupt waitpid before the child ends; only that error is retried.
    while ((r = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (r == pid && WIFEXITED(status) && WEXITSTATUS(status) != 0)
        spdlog::warn("the link opener {} failed with status {}: the link did not open (no browser?)", opener,
                     WEXITSTATUS(status));
    else if (r == pid && WIFSIGNALED(status))
        spdlog::warn("the link opener {} ended by signal {}", opener, WTERMSIG(status));
    // Counted down only after the reaping and logging, so whoever wakes at zero finds both done.
    std::lock_guard lock(openers->mutex);
    --openers->running;
    openers->changed.notify_all();
}

}  // namespace

DesktopDevice::DesktopDevice(std::string dataDir, std::string opener)
    : _dataDir(std::move(dataDir)), _opener(std::move(opener)), _openers(std::make_shared<Openers>()) {
    // An empty variable counts as unset and gives no warning.
    if (const char* p = std::getenv("TWINLINE_PLATFORM"); p && *p) {
        if (auto kind = parsePlatformKind(p)) {
            _platform = *kind;
        } else {
            spdlog::warn("TWINLINE_PLATFORM={} is not android, ios or desktop; desktop is used", p);
        }
    }
}

DesktopDevice::~DesktopDevice() {
    std::unique_lock lock(_openers->mutex);
    // The wait releases the mutex, so waiters can count down meanwhile. On a timeout the remaining
    // threads keep the counter alive through their own shared_ptr.
    _openers->changed.wait_for(lock, kCloseWait, [this] { return _openers->running == 0; });
}

void DesktopDevice::openUrl(const std::string& url) {
    if (!isOpenableLink(url)) {
        // The link itself is not logged: it failed the check and may hold anything.
        spdlog::warn("refused to open a link that is not http(s), market or itms-apps ({} bytes)",
                     url.size());
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input comes from /dev/null, so the opener cannot read from the game's terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // argv needs writable char pointers, hence these local copies; they must live until the spawn
    // call returns.
    std::string arg0 = _opener, arg1 = url;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = 0;
    // The error comes back as the return value, not through errno, so rc is what strerror gets
    // below.
    int rc = posix_spawnp(&pid, _opener.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        spdlog::warn("cannot start the link opener {}: {}", _opener, std::strerror(rc));
        return;
    }
    {
        // Counted before the thread exists: its decrement can then never come first, and a
        // waitForOpeners call right after openUrl sees this opener.
        std::lock_guard lock(_openers->mutex);
        ++_openers->running;
    }
    try {
        std::thread(waitForOpener, pid, _opener, _openers).detach();
    } catch (const std::system_error& e) {
        // No thread: reap it here rather than leave a zombie.
        spdlog::warn("cannot watch the link opener: {}", e.what());
        int status = 0;
        // This blocks the caller until the opener exits, then takes back the count added above.
        waitpid(pid, &status, 0);
        std::lock_guard lock(_openers->mutex);
        --_openers->running;
    }
}

void DesktopDevice::waitForOpeners() {
    std::unique_lock lock(_openers->mutex);
    _openers->changed.wait(lock, [this] { return _openers->running == 0; });
}

bool DesktopDevice::isConnectedInternet() {
    // The order is the precedence: the environment variable beats setOnline, which beats the
    // measurement. The variable is read on each call.
    if (const char* off = std::getenv("TWINLINE_OFFLINE"); off && std::strcmp(off, "1") == 0) return false;
    if (_online) return *_online;
    return _loopbackServer || hasUsableNetworkInterface();
}

std::string DesktopDevice::language() { return languageFromEnvironment(); }

std::string DesktopDevice::deviceId() {
    // Loaded on first use and then kept in memory, so later calls do not touch the file.
    if (_deviceId.empty()) _deviceId = loadOrCreateDeviceId(_dataDir);
    return _deviceId;
}

int64_t DesktopDevice::utcNowSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

Device::LocalTime DesktopDevice::localNow() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm counts years from 1900 and months from 0: tm_year 124 and tm_mon 0 give January 2024.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void DesktopDevice::quit() {
    if (_quitRequested) return;
    // Set before the callback runs, so a quit() from inside it returns at once and the callback
    // runs at most once.
    _quitRequested = true;
    spdlog::info("quit requested");
    if (_onQuit) _onQuit();
}

}  // namespace tw
