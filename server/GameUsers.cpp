#include "GameUsers.h"

#include <fcntl.h>
#include <signal.h>
#include <spdlog/spdlog.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace tw::server {

std::string stopWhenGamesEnd(const std::string& lockPath) {
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return "cannot open " + lockPath + ": " + std::strerror(errno);
    std::thread([fd, lockPath] {
        while (::flock(fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                spdlog::warn("{}: {}; the server keeps running", lockPath, std::strerror(errno));
                return;
            }
        }
        // Held until the process ends, so that no game takes this server while it stops.
        spdlog::info("no game uses this server any more: stopping");
        ::kill(::getpid(), SIGTERM);
    }).detach();
    return {};
}

}  // namespace tw::server
