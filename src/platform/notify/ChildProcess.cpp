/*
 * Starts other programs without a shell, so arguments reach them exactly as given. runProgram()
 * starts a child and waits for it, while execProgram() gives up the current process; both build
 * their argument array with argvOf().
 */
#include "platform/notify/ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace tw {

namespace {
// The pointers lead into storage, which must outlive them and stay unchanged. The closing null
// marks the end of the array for the system.
std::vector<char*> argvOf(const std::vector<std::string>& args, std::vector<std::string>& storage) {
    storage = args;
    std::vector<char*> out;
    for (auto& a : storage) out.push_back(a.data());
    out.push_back(nullptr);
    return out;
}
}  // namespace

int runProgram(const std::vector<std::string>& args, std::string& error) {
    if (args.empty()) {
        error = "no program";
        return -1;
    }
    std::vector<std::string> storage;
    std::vector<char*> argv = argvOf(args, storage);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The caller logs the outcome once; the tools' own complaints would repeat it.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, so rc is used here and not errno.
    if (rc != 0) {
        error = std::string("cannot start ") + args[0] + ": " + std::strerror(rc);
        return -1;
    }
    int status = 0;
    // A signal handled by this process can interrupt the wait, which is then simply repeated.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            error = std::string("lost ") + args[0] + ": " + std::strerror(errno);
            return -1;
        }
    }
    // Exit codes lie between 0 and 255, so none can be mistaken for -1: a program ending with 3
    // gives 3, one killed by signal 9 gives -1 and a text.
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    error = args[0] + " ended by signal " + std::to_string(WTERMSIG(status));
    return -1;
}

std::string execProgram(const std::vector<std::string>& args) {
    if (args.empty()) return "no program";
    std::vector<std::string> storage;
    std::vector<char*> argv = argvOf(args, storage);
    execvp(argv[0], argv.data());
    return std::string("cannot start ") + args[0] + ": " + std::strerror(errno);
}

std::string selfExecutable() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

}  // namespace tw
