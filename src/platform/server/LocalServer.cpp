#include "platform/server/LocalServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <spdlog/spdlog.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

extern char** environ;

namespace tw {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kPortFile = "server.json";  // {"pid": P, "port": N} of the running server
constexpr const char* kSeededMark = "seeded";
constexpr const char* kOutFile = "server.out";  // the server's stdout: its "listening on" line
constexpr const char* kLogFile = "server.log";
constexpr const char* kGamesLock = "games.lock";  // shared-locked by every game using the server

// Starts argv[0] with stdout to outFile (truncated) and stderr to logFile (appended).
pid_t spawnChild(const std::vector<std::string>& argv, const std::string& outFile,
                 const std::string& logFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Emptied at every start, so that _serve() cannot take the port line of an earlier run for the
    // new one.
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // The game's own files and sockets (its store, the display) are none of the child's.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // The pointers refer to the strings in argv, which outlive the call; posix_spawn() wants a
    // list that ends in a null pointer.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // The error number is returned, not left in errno, and args[0] is taken as a path without a
    // search through PATH.
    int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        spdlog::warn("local server: cannot start {}: {}", argv[0], std::strerror(rc));
        return -1;
    }
    return pid;
}

// A missing or unreadable file gives an empty string, which callers see as no port line yet or as
// JSON that does not parse.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The port of a "listening on HOST:PORT" line, 0 while there is none.
int listeningPort(const std::string& out) {
    size_t at = out.find("listening on ");
    if (at == std::string::npos) return 0;
    size_t end = out.find('\n', at);
    if (end == std::string::npos) return 0;
    std::string line = out.substr(at, end - at);
    size_t colon = line.rfind(':');
    if (colon == std::string::npos) return 0;
    int port = std::atoi(line.c_str() + colon + 1);
    return port > 0 && port < 65536 ? port : 0;
}

void writePortFile(const fs::path& dir, pid_t pid, int port) {
    // Written under another name, closed at the end of the block and then renamed over the old
    // file, so a game reading server.json meanwhile does not see half of it.
    const fs::path tmp = dir / (std::string(kPortFile) + ".tmp");
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << nlohmann::json{{"pid", pid}, {"port", port}}.dump() << "\n";
    }
    std::error_code ec;
    fs::rename(tmp, dir / kPortFile, ec);
}

}  // namespace

LocalServer::~LocalServer() { stop(); }

std::string LocalServer::findExecutable() {
    std::error_code ec;
    // The link names the running program itself, so the search does not depend on the working
    // directory.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const fs::path dir = self.parent_path();
    for (const fs::path& p : {dir / "server" / "twinline-server", dir / "twinline-server",
                              dir.parent_path() / "server" / "twinline-server"}) {
        if (::access(p.c_str(), X_OK) == 0) return p.string();
    }
    return {};
}

bool LocalServer::healthy(int port, int timeoutMs) {
    if (port <= 0 || port > 65535) return false;
    // Non-blocking, so that connect() returns at once and the poll() calls below decide how long
    // it may take.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // What is left of one limit shared by all the steps: with 1000 ms given and 300 ms spent
    // connecting, 700 remain. It stops at 0 because poll() takes a negative value as no limit.
    auto left = [&] {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        return ms > 0 ? int(ms) : 0;
    };
    bool ok = false;
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 || errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int err = 0;
        socklen_t len = sizeof err;
        // A pending connect turns writable on success and on failure alike; SO_ERROR tells which
        // it was.
        if (::poll(&p, 1, left()) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 &&
            err == 0) {
            // HTTP/1.0 with "Connection: close" asks for the connection to end after the answer,
            // which then ends the read loop.
            const std::string req = "GET /health HTTP/1.0\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
            if (::send(fd, req.data(), req.size(), MSG_NOSIGNAL) == ssize_t(req.size())) {
                char buf[1024];
                while (answer.size() < 8192 && left() > 0) {
                    pollfd r{fd, POLLIN, 0};
                    if (::poll(&r, 1, left()) != 1) break;
                    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                    if (n <= 0) break;
                    answer.append(buf, size_t(n));
                }
                // In "HTTP/1.1 200 OK" the status starts at index 9, after eight characters and a
                // space; the length test keeps compare() in range.
                ok = answer.rfind("HTTP/1.", 0) == 0 && answer.size() > 12 &&
                     answer.compare(9, 3, "200") == 0 && answer.find("\"ok\"") != std::string::npos;
            }
        }
    }
    ::close(fd);
    return ok;
}

void LocalServer::start(LocalServerConfig config, Ready ready) {
    // stop() leaves _stopping set, so it is cleared after this call and before the new worker can
    // read it.
    stop();
    _stopping = false;
    _dataDir = config.dataDir;
    _worker = std::thread([this, config = std::move(config), ready = std::move(ready)]() mutable {
        _run(std::move(config), std::move(ready));
    });
}

void LocalServer::_run(LocalServerConfig c, Ready ready) {
    // Stays silent once stopping has begun. ready runs on the worker, which stop() joins, so it
    // must not call stop() or start() itself.
    auto give = [&](const std::string& url) {
        if (ready && !_stopping) ready(url);
    };
    if (c.executable.empty()) c.executable = findExecutable();
    if (c.executable.empty() || ::access(c.executable.c_str(), X_OK) != 0) {
        spdlog::info("local server: no twinline-server beside the game; accounts and battles are offline");
        give("");
        return;
    }
    std::error_code ec;
    fs::create_directories(c.dataDir, ec);
    if (ec) {
        spdlog::warn("local server: cannot create {}: {}; accounts and battles are offline", c.dataDir,
                     ec.message());
        give("");
        return;
    }
    // One that another game runs is reused: while this game holds the lock, it stays.
    nlohmann::json known = nlohmann::json::parse(readFile(fs::path(c.dataDir) / kPortFile), nullptr, false);
    if (known.is_object() && known.value("port", 0) > 0 && healthy(known.value("port", 0))) {
        if (_joinGames(c.dataDir, 0)) {
            if (healthy(known.value("port", 0))) {
                _port = known.value("port", 0);
                spdlog::info("local server: reusing the one on port {}", _port.load());
                give("http://127.0.0.1:" + std::to_string(_port.load()) + "/");
                return;
            }
        } else {
            spdlog::info("local server: the one on port {} is stopping; starting another",
                         known.value("port", 0));
        }
    }
    // A server that is stopping holds the lock until it has ended.
    if (_gamesFd < 0 && !_joinGames(c.dataDir, 10)) {
        spdlog::warn("local server: {} stays locked; accounts and battles are offline",
                     (fs::path(c.dataDir) / kGamesLock).string());
        give("");
        return;
    }
    // The result is not checked: the server starts even after a failed seeding, and without the
    // mark a later run tries again.
    if (c.seedBots > 0 && !fs::exists(fs::path(c.dataDir) / kSeededMark)) _seed(c);
    if (_stopping) return;
    int port = _serve(c);
    if (port <= 0) {
        give("");
        return;
    }
    _port = port;
    give("http://127.0.0.1:" + std::to_string(port) + "/");
}

bool LocalServer::_joinGames(const std::string& dataDir, double seconds) {
    if (_gamesFd < 0) {
        // Close-on-exec: no other child of the game (a browser opener) may keep the lock.
        _gamesFd = ::open((fs::path(dataDir) / kGamesLock).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (_gamesFd < 0) return false;
    }
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // Shared, so that several games can hold it at once, and non-blocking, so that the loop
        // notices _stopping. With seconds at 0 it is tried once.
        if (::flock(_gamesFd, LOCK_SH | LOCK_NB) == 0) return true;
        if (_stopping || Clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool LocalServer::_waitChild(pid_t pid, double seconds, int& status) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        // A return of 0 means the child still runs. Errors other than EINTR, such as no such
        // child, also count as ended, and status is then left as it was.
        if (r == pid || (r < 0 && errno != EINTR)) return true;
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool LocalServer::_seed(const LocalServerConfig& c) {
    const fs::path dir(c.dataDir);
    const auto began = Clock::now();
    pid_t pid =
        spawnChild({c.executable, "seed", "--bots", std::to_string(c.seedBots), "--data-dir", c.dataDir},
                   (dir / "seed.out").string(), (dir / kLogFile).string());
    if (pid <= 0) return false;
    _seeder = pid;
    int status = 0;
    // Waited for in slices, so that stop() can end it.
    while (!_waitChild(pid, 0.1, status)) {
        if (_stopping) {
            ::kill(pid, SIGTERM);
            // Each signal is followed by a wait, which also reaps the child so that no zombie
            // stays behind.
            if (!_waitChild(pid, 5, status)) {
                ::kill(pid, SIGKILL);
                _waitChild(pid, 5, status);
            }
            _seeder = -1;
            return false;
        }
    }
    _seeder = -1;
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
    if (ok) {
        // Written only after success; _run() checks just that the file exists, not the number in
        // it.
        std::ofstream(dir / kSeededMark) << c.seedBots << "\n";
        spdlog::info("local server: seeded {} bot opponents in {:.0f} ms", c.seedBots, ms);
    } else {
        spdlog::warn("local server: seeding failed (see {})", (dir / kLogFile).string());
    }
    return ok;
}

int LocalServer::_serve(const LocalServerConfig& c) {
    const fs::path dir(c.dataDir);
    const fs::path out = dir / kOutFile;
    // With port 0 the system picks a free one, so the real number is known only from the child's
    // output.
    std::vector<std::string> argv{c.executable, "--data-dir",  c.dataDir, "--listen",
                                  "127.0.0.1:0", "--threads",   "8",       "--log-level",
                                  "warn",        "--stop-when-games-end", (dir / kGamesLock).string()};
    argv.insert(argv.end(), c.serverArgs.begin(), c.serverArgs.end());
    pid_t pid = spawnChild(argv, out.string(), (dir / kLogFile).string());
    if (pid <= 0) return 0;
    {
        std::lock_guard<std::mutex> lock(_stopMutex);
        // Recorded before the wait for the port, so that stop() can end a child that never gets to
        // listen.
        _child = pid;
    }
    const auto until = Clock::now() + std::chrono::duration<double>(c.startSeconds);
    while (!_stopping && Clock::now() < until) {
        int port = listeningPort(readFile(out));
        if (port > 0) {
            writePortFile(dir, pid, port);
            spdlog::info("local server: listening on 127.0.0.1:{} (pid {})", port, pid);
            return port;
        }
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            // The child has been reaped and its number may go to another process, so stop() must
            // no longer signal it.
            _child = -1;
            spdlog::warn("local server: it ended before listening (see {})", (dir / kLogFile).string());
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!_stopping)
        spdlog::warn("local server: no answer in {} s; accounts and battles are offline", c.startSeconds);
    return 0;  // stop() ends the child
}

void LocalServer::stop() {
    // Raised before the join, which could otherwise last as long as the worker's own waits, up to
    // startSeconds for the server.
    _stopping = true;
    if (pid_t s = _seeder.load(); s > 0) ::kill(s, SIGTERM);
    if (_worker.joinable()) _worker.join();
    pid_t pid;
    {
        std::lock_guard<std::mutex> lock(_stopMutex);
        // The worker has ended, so no new child can appear. Taking the pid out lets a second
        // stop(), such as the destructor's, pass without signalling it again.
        pid = _child.exchange(-1);
    }
    // Another game still playing keeps the server this one started: it stops by itself once
    // that game lets go of the lock.
    const bool alone = _gamesFd >= 0 && ::flock(_gamesFd, LOCK_EX | LOCK_NB) == 0;
    // The exclusive lock cannot be had while another game holds the shared one, so a failed try is
    // taken as a game still playing.
    if (pid > 0 && !alone && _gamesFd >= 0) {
        spdlog::info("local server: another game uses pid {}; it stays", pid);
        pid = -1;
    }
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        int status = 0;
        if (!_waitChild(pid, 10, status)) {
            spdlog::warn("local server: pid {} did not end after SIGTERM; killed", pid);
            ::kill(pid, SIGKILL);
            _waitChild(pid, 5, status);
        }
        // Only the server that wrote it is named there; a later run must not try it.
        nlohmann::json known =
            nlohmann::json::parse(readFile(fs::path(_dataDir) / kPortFile), nullptr, false);
        std::error_code ec;
        if (known.is_object() && known.value("pid", -1) == pid)
            fs::remove(fs::path(_dataDir) / kPortFile, ec);
    }
    // Closed last: when the exclusive lock was obtained, no other game can take the shared one
    // until the child has been dealt with and its port file removed.
    if (_gamesFd >= 0) {
        ::close(_gamesFd);
        _gamesFd = -1;
    }
    _port = 0;
}

}  // namespace tw
