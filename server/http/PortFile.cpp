/*
 * Publishes a port number through a temporary file in the target's own directory, which keeps the
 * rename within one file system.
 */
#include "http/PortFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tw::server {

std::string writePortFile(const std::string& path, int port) {
    std::vector<char> temp(path.begin(), path.end());
    const std::string suffix = ".tmp-XXXXXX";
    temp.insert(temp.end(), suffix.begin(), suffix.end());
    // mkstemp fills in the X's in place, so it needs a writable, terminated buffer.
    temp.push_back('\0');
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return "cannot write " + path + ": " + std::strerror(errno);
    const std::string text = std::to_string(port) + "\n";
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // mkstemp makes the file private to its owner; 0644 lets others read it.
    ok = ::fchmod(fd, 0644) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(temp.data(), path.c_str()) != 0) {
        // Saved first, because unlink may change errno.
        const std::string why = std::strerror(errno);
        ::unlink(temp.data());
        return "cannot write " + path + ": " + why;
    }
    return {};
}

}  // namespace tw::server
