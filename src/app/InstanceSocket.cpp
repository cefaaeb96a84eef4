/*
 * Passes an opened notification from a new process to the game already running, over a Unix
 * socket. The sender, handTo(), writes one JSON object and a newline, then waits a moment for the
 * other end to close. The listener binds the path in listen() and runs _serve() on its own thread,
 * one client at a time. stop() wakes that thread through a pipe, joins it, and only then closes
 * the descriptors and removes the socket file. Each side checks that its peer runs under the same
 * user id.
 */
#include "app/InstanceSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <spdlog/spdlog.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/notify/RecordingNotifications.h"

namespace tw {

namespace {
bool makeAddress(const std::filesystem::path& path, sockaddr_un& addr, std::string& error) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    const std::string s = path.string();
    // The size must leave room for the ending zero byte, hence >= and not >. An empty path is
    // refused because a name starting with a zero byte is an abstract socket on Linux, not a file.
    if (s.empty() || s.size() >= sizeof addr.sun_path) {
        error = "socket path too long: " + s;
        return false;
    }
    std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
    return true;
}

// The user id comes from the kernel, not from anything the peer sends. A failed lookup counts as a
// stranger.
bool peerIsUs(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == geteuid();
}

// Connects to a listening game; -1 when none listens there.
int connectTo(const std::filesystem::path& path, std::string& error) {
    sockaddr_un addr;
    if (!makeAddress(path, addr, error)) return -1;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    // Fails both when the file is absent and when it exists with no listener behind it; listen()
    // relies on the second case to recognise a leftover file. The message is built before close(),
    // which may change errno.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        error = "no game listens at " + path.string() + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}
}  // namespace

std::optional<std::filesystem::path> InstanceSocket::defaultPath(std::string& why) {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    // A relative path would depend on the working folder, and two processes could then look in
    // different places.
    if (!dir || !*dir || dir[0] != '/') {
        why = "XDG_RUNTIME_DIR is not set";
        return std::nullopt;
    }
    struct stat st {};
    if (::stat(dir, &st) != 0 || !S_ISDIR(st.st_mode)) {
        why = std::string("XDG_RUNTIME_DIR ") + dir + " is not a folder";
        return std::nullopt;
    }
    // The mask covers all group and other bits: mode 0700 passes, while 0750 leaves 050 and is
    // refused.
    if (st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        why = std::string("XDG_RUNTIME_DIR ") + dir + " is not the user's own private folder";
        return std::nullopt;
    }
    return std::filesystem::path(dir) / "twinline.sock";
}

bool InstanceSocket::handTo(const std::filesystem::path& path,
                            const std::optional<OpenedNotification>& opened, std::string& error) {
    int fd = connectTo(path, error);
    if (fd < 0) return false;
    if (!peerIsUs(fd)) {
        error = path.string() + " belongs to another user";
        ::close(fd);
        return false;
    }
    nlohmann::json msg = nlohmann::json::object();
    // A plain return is sent as {}, which _serveClient() turns back into an empty optional.
    if (opened) msg = {{"id", opened->id}, {"data", opened->data}};
    // JSON escapes newlines inside strings, so the one added here is the only raw newline and
    // marks the end. Invalid UTF-8 is replaced, where the default handler would throw.
    std::string line = msg.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    size_t done = 0;
    while (done < line.size()) {
        // send() may take only part of the line, so the loop goes on from `done`. MSG_NOSIGNAL
        // turns a vanished listener into an error return instead of a SIGPIPE that ends the
        // process.
        ssize_t n = ::send(fd, line.data() + done, line.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = std::string("cannot hand over: ") + std::strerror(errno);
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    // Wait for the game to close its end, so it has read the message before we go.
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, 2000);
    ::close(fd);
    // True means that the whole message was sent. A poll that timed out is not told apart from a
    // game that closed its end.
    return true;
}

bool InstanceSocket::listen(const std::filesystem::path& path, Handler onMessage, std::string& error) {
    // Assigning to _worker while it still holds a running thread would terminate the program.
    stop();
    sockaddr_un addr;
    if (!makeAddress(path, addr, error)) return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (errno != EADDRINUSE) {
            error = "cannot listen at " + path.string() + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        std::string ignored;
        // The file exists, so a trial connection decides: if it succeeds a game is alive there,
        // otherwise the file may be a leftover.
        if (int other = connectTo(path, ignored); other >= 0) {
            ::close(other);
            error = "another game already listens at " + path.string();
            ::close(fd);
            return false;
        }
        // Left behind by a game that crashed: only our own socket file is removed.
        struct stat st {};
        // The order matters: type and owner are checked before unlink(), and the second bind()
        // needs the name free. lstat() judges a symbolic link itself, not its target.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != geteuid() ||
            ::unlink(path.c_str()) != 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            error = "cannot listen at " + path.string() + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
    }
    ::chmod(path.c_str(), 0600);
    // Clients cannot connect before this call, so the file mode is set by the time the first one
    // arrives.
    if (::listen(fd, 8) != 0) {
        error = std::string("listen: ") + std::strerror(errno);
        ::close(fd);
        ::unlink(path.c_str());
        return false;
    }
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        ::close(fd);
        ::unlink(path.c_str());
        return false;
    }
    // The fields are filled only after every step has succeeded, so a failed listen() leaves the
    // object stopped. The thread starts last because _serve() reads them without a lock.
    _path = path;
    _onMessage = std::move(onMessage);
    _listenFd = fd;
    _wakeRead = pipeFds[0];
    _wakeWrite = pipeFds[1];
    _worker = std::thread([this] { _serve(); });
    return true;
}

void InstanceSocket::stop() {
    // The byte makes _serve() return from its poll; joining before the close keeps the thread off
    // closed descriptors. Must not be called from the message handler, which would make the thread
    // join itself.
    if (_worker.joinable()) {
        char c = 1;
        [[maybe_unused]] auto n = ::write(_wakeWrite, &c, 1);
        _worker.join();
    }
    for (int* fd : {&_listenFd, &_wakeRead, &_wakeWrite}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    // _path is set only by a successful listen(), so another game's socket file is not removed
    // here.
    if (!_path.empty()) {
        ::unlink(_path.c_str());
        _path.clear();
    }
}

void InstanceSocket::_serve() {
    while (true) {
        pollfd fds[2] = {{_listenFd, POLLIN, 0}, {_wakeRead, POLLIN, 0}};
        int r = ::poll(fds, 2, -1);
        if (r < 0 && errno == EINTR) continue;
        // The wake pipe is looked at first, so a stop wins over a client that is waiting.
        if (r < 0 || (fds[1].revents & POLLIN)) return;
        if (!(fds[0].revents & POLLIN)) continue;
        int client = ::accept4(_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        _serveClient(client);
        ::close(client);
    }
}

void InstanceSocket::_serveClient(int fd) {
    if (!peerIsUs(fd)) {
        spdlog::warn("instance socket: refused a process of another user");
        return;
    }
    std::string buffer;
    // One deadline for the whole message, not for each read, so a slow sender cannot hold the
    // thread for long. After 1500 ms the next poll waits at most 500.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    char chunk[4096];
    while (buffer.find('\n') == std::string::npos) {
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count());
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, left) <= 0) break;
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        buffer.append(chunk, static_cast<size_t>(n));
        // Checked after the append, so the buffer may pass the limit by up to one chunk before the
        // message is dropped, even if that chunk held the newline.
        if (buffer.size() > kMaxMessageBytes) {
            spdlog::warn("instance socket: message over {} bytes dropped", kMaxMessageBytes);
            return;
        }
    }
    // Text after the first newline is ignored. Without a newline the buffer is parsed as it
    // stands, so a complete object still counts and half of one is malformed.
    if (auto nl = buffer.find('\n'); nl != std::string::npos) buffer.resize(nl);
    // With exceptions off, broken JSON gives a discarded value, which is not an object and ends in
    // the same branch as an array or a number.
    nlohmann::json msg = nlohmann::json::parse(buffer, nullptr, false);
    if (!msg.is_object()) {
        spdlog::warn("instance socket: malformed message dropped");
        return;
    }
    if (msg.empty()) {
        _onMessage(std::nullopt);
        return;
    }
    OpenedNotification o;
    std::string error;
    if (!parseOpenedNotification(msg, o, error)) {
        spdlog::warn("instance socket: {}", error);
        return;
    }
    _onMessage(std::move(o));
}

}  // namespace tw
