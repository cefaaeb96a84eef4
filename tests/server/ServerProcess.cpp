/*
 * Runs commands and the server as child processes for the tests. Starting the server forks, sends
 * stderr to a temporary log and reads stdout until the line that names the port, so a test never
 * connects before the port is known. The pid doubles as the state: positive while a child is still
 * to be reaped, -1 once it has been waited for. One log serves all runs of an object and goes away
 * with it.
 */
#include "server/ServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace tw::test {

namespace {

// The pointers lead into argv's own strings, so argv must outlive the result unchanged. execv
// finds the end by the null pointer.
std::vector<char*> cArgs(const std::vector<std::string>& argv) {
    std::vector<char*> out;
    for (const auto& a : argv) out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

// Waits up to `timeout` for the child; true when it ended (status filled).
bool waitFor(pid_t pid, std::chrono::milliseconds timeout, int& status) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // WNOHANG returns 0 while the child still runs, so the loop can watch the deadline,
        // looking again every 5 ms.
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return true;
        if (r < 0) return true;
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

int runCommand(const std::vector<std::string>& argv, const std::string& logFile) {
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        int fd = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        auto args = cArgs(argv);
        execv(args[0], args.data());
        // Reached only when execv failed. _exit skips the exit handlers and stdio buffers copied
        // from the test process, which would otherwise run or be written twice.
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ServerProcess::~ServerProcess() {
    if (_pid > 0) kill9();
    if (!_logFile.empty()) unlink(_logFile.c_str());
}

std::string ServerProcess::executable() { return std::string(TWINLINE_BIN_DIR) + "/server/twinline-server"; }

bool ServerProcess::start(const std::vector<std::string>& args) {
    if (_logFile.empty()) {
        char name[] = "/tmp/twinline-server-log-XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0) return false;
        close(fd);
        _logFile = name;
    }
    int out[2];
    if (pipe(out) != 0) return false;
    std::vector<std::string> argv{executable()};
    argv.insert(argv.end(), args.begin(), args.end());
    // Port 0 lets the system choose a free port, so servers running side by side do not clash.
    if (std::find(args.begin(), args.end(), "--listen") == args.end()) {
        argv.push_back("--listen");
        argv.push_back("127.0.0.1:0");
    }
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        int fd = open(_logFile.c_str(), O_WRONLY | O_APPEND);
        if (fd >= 0) {
            dup2(fd, 2);
            close(fd);
        }
        auto a = cArgs(argv);
        execv(a[0], a.data());
        _exit(127);
    }
    // While the parent held this write end too, read would never report the end of the stream if
    // the server died.
    close(out[1]);
    _pid = pid;
    std::string line;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool ok = false;
    while (std::chrono::steady_clock::now() < until) {
        // Waits in slices of 100 ms, so a silent server cannot hold the loop past the 30 s
        // deadline.
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char c;
        ssize_t n = read(out[0], &c, 1);
        if (n <= 0) break;  // the server closed stdout: it ended
        if (c != '\n') {
            line += c;
            continue;
        }
        auto colon = line.rfind(':');
        if (line.rfind("listening on ", 0) == 0 && colon != std::string::npos) {
            _port = std::atoi(line.c_str() + colon + 1);
            ok = _port > 0;
        }
        break;
    }
    close(out[0]);
    // Also reaps a server that ended by itself, which puts its exit code in _lastExit.
    if (!ok) kill9();
    return ok;
}

int ServerProcess::stop() {
    if (_pid <= 0) return -1;
    kill(_pid, SIGTERM);
    int status = 0;
    if (!waitFor(_pid, std::chrono::seconds(20), status)) {
        kill9();
        return -1;
    }
    _pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ServerProcess::kill9() {
    if (_pid <= 0) return;
    int status = 0;
    // One that ended by itself keeps its own status.
    if (waitpid(_pid, &status, WNOHANG) != _pid) {
        kill(_pid, SIGKILL);
        waitpid(_pid, &status, 0);
    }
    // An exit with code 3 is kept as 3, an end by SIGKILL as -9, so the sign tells the two apart.
    _lastExit = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    _pid = -1;
}

std::string ServerProcess::stderrText() const {
    std::ifstream in(_logFile);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace tw::test
