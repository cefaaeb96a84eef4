#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace tw::test {

// Runs a command to its end, without a shell; its output goes to logFile (appended). Returns the
// exit status, or -1 when it could not start or was killed.
int runCommand(const std::vector<std::string>& argv, const std::string& logFile);

// The real twinline-server executable, started as a child process on 127.0.0.1 and a free port.
class ServerProcess {
public:
    ServerProcess() = default;
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess();

    static std::string executable();

    // Starts it with these flags (plus --listen 127.0.0.1:0 unless they hold a --listen) and waits for its
    // "listening" line. False when it exits or stays silent; stderrText() then says why.
    bool start(const std::vector<std::string>& args);
    int port() const { return _port; }
    // Talks to a server that something else started, on this port; nothing to stop.
    void attach(int port) { _port = port; }
    bool running() const { return _pid > 0; }
    // SIGTERM, then waits; returns the exit status (-1 when it had to be killed).
    int stop();
    // SIGKILL, no chance to finish anything.
    void kill9();
    // How the last process ended that kill9() reaped (a start that failed included): its exit
    // code, or minus the signal that ended it.
    int lastExit() const { return _lastExit; }
    std::string stderrText() const;

private:
    pid_t _pid = -1;
    int _port = 0;
    int _lastExit = 0;
    std::string _logFile;
};

}  // namespace tw::test
