#pragma once
#include <sys/types.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tw {

struct LocalServerConfig {
    std::string executable;    // empty: found beside the running program (findExecutable)
    std::string dataDir;       // the server's own folder (database, logs, pid/port file)
    int seedBots = 20;         // bot opponents made on the first run; 0 makes none
    double startSeconds = 30;  // how long a start (seeding excluded) may take
    std::vector<std::string> serverArgs;  // more flags for the server (tests: --clock-offset, ...)
};

// A game server on 127.0.0.1 for this game. start() returns at once; on a worker thread it
// reuses a server that already answers from the folder's pid/port file, or else seeds the
// folder on its first run and starts the server as a child process (no shell) on a free port.
// `ready` then runs once on that thread with the base address ("http://127.0.0.1:PORT/"), or
// with "" when no server could be had. Every game that uses the folder's server holds a shared
// lock on its "games.lock" for as long as it runs; the server it starts stops by itself once no
// game holds it, however the games ended (a crash or kill -9 included). stop() (and the
// destructor) lets go of the lock and ends a child this object started unless another game
// still uses it.
class LocalServer {
public:
    using Ready = std::function<void(const std::string& baseUrl)>;

    LocalServer() = default;
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    void start(LocalServerConfig config, Ready ready);
    void stop();

    // build/default/server/twinline-server beside build/default/twinline, bin/twinline-server
    // beside bin/twinline, or one folder up (test programs); "" when none is there.
    static std::string findExecutable();
    // GET /health on 127.0.0.1:port answers 200 {"status":"ok"} within timeoutMs.
    static bool healthy(int port, int timeoutMs = 1000);

    // The child this object started and has not stopped yet; -1 otherwise.
    pid_t childPid() const { return _child.load(); }
    int port() const { return _port.load(); }

private:
    void _run(LocalServerConfig config, Ready ready);
    bool _seed(const LocalServerConfig& c);
    int _serve(const LocalServerConfig& c);
    bool _waitChild(pid_t pid, double seconds, int& status);
    // Takes the shared lock of the folder's games, waiting up to `seconds` for a server that
    // is stopping; false when it could not.
    bool _joinGames(const std::string& dataDir, double seconds);

    std::thread _worker;
    std::atomic<bool> _stopping{false};
    std::atomic<pid_t> _child{-1}, _seeder{-1};
    std::atomic<int> _port{0};
    std::mutex _stopMutex;
    std::string _dataDir;
    int _gamesFd = -1;  // holds the shared lock of the games using the folder's server
};

}  // namespace tw
