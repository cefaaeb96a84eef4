/*
 * Serves one accepted connection on a worker thread: it waits for a request, lets httplib process
 * it over a buffering stream, and then sends the gathered answer. Nothing short of a full buffer
 * or a further read sends data earlier, so the flush after each request is what completes an
 * answer. The loop ends at the request limit, after too long an idle time, on a failure or when
 * the server stops, and the socket is closed here in every case.
 */
#include "http/OneSendServer.h"

#include <netdb.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

namespace tw::server {

namespace {

// Positive when ready, 0 on timeout, negative on error. A hang-up also counts as ready; the recv()
// or send() that follows then reports it. After an interrupting signal the wait starts again with
// the full timeout.
int pollFor(socket_t sock, short events, int timeoutMs) {
    pollfd p{sock, events, 0};
    int rc = 0;
    do {
        rc = ::poll(&p, 1, timeoutMs);
    } while (rc < 0 && errno == EINTR);
    return rc;
}

// On failure port is 0 and not negative, which lets the stream tell "asked without success" from
// "not asked yet" and ask only once.
void ipAndPort(socket_t sock, bool peer, std::string& ip, int& port) {
    port = 0;
    sockaddr_storage addr{};
    socklen_t len = sizeof(addr);
    auto* sa = reinterpret_cast<sockaddr*>(&addr);
    if ((peer ? ::getpeername(sock, sa, &len) : ::getsockname(sock, sa, &len)) != 0) return;
    if (addr.ss_family == AF_INET) {
        port = ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        port = ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port);
    } else {
        return;
    }
    // NI_NUMERICHOST keeps this free of name lookups, which could block the worker.
    char host[NI_MAXHOST] = {};
    if (::getnameinfo(sa, len, host, sizeof(host), nullptr, 0, NI_NUMERICHOST) == 0) ip = host;
}

// The connection's stream: reads through a buffer, writes gathered until flush() (or until the
// next read, so that a "100 Continue" leaves before the body is awaited).
class GatheringStream final : public httplib::Stream {
public:
    GatheringStream(socket_t sock, int readTimeoutMs, int writeTimeoutMs)
        : _sock(sock), _readTimeoutMs(readTimeoutMs), _writeTimeoutMs(writeTimeoutMs) {}

    // The buffer is checked first: poll() knows nothing of bytes already taken off the socket.
    bool is_readable() const override {
        return _in.size() > _inPos || pollFor(_sock, POLLIN, _readTimeoutMs) > 0;
    }
    bool is_writable() const override { return true; }  // a failing send shows in flush()

    ssize_t read(char* ptr, size_t size) override {
        if (!_out.empty() && !flush()) return -1;
        // Refills only once the buffer is used up. If 300 bytes arrive and the caller asks for 100
        // at a time, one recv() serves three reads. Bytes beyond the current request stay here for
        // the next one. On a close or an error the buffer is left empty, so hasBufferedInput()
        // stays false.
        if (_inPos == _in.size()) {
            _in.resize(kReadBuffer);
            _inPos = 0;
            ssize_t n = _recv(_in.data(), _in.size());
            _in.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
            if (n <= 0) return n;
        }
        const std::size_t n = std::min(size, _in.size() - _inPos);
        std::copy_n(_in.data() + _inPos, n, ptr);
        _inPos += n;
        return static_cast<ssize_t>(n);
    }

    // Reports success for bytes that are only stored; a send error shows at a later flush. An
    // answer beyond 64 KiB leaves in several parts, which bounds the memory held.
    ssize_t write(const char* ptr, size_t size) override {
        _out.append(ptr, size);
        if (_out.size() >= kWriteBuffer && !flush()) return -1;
        return static_cast<ssize_t>(size);
    }

    // Asked for by every request; the answer holds for the connection.
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        // Cached because the peer of a connection does not change; the members are mutable since
        // httplib's interface is const.
        if (_remotePort < 0) ipAndPort(_sock, true, _remoteIp, _remotePort);
        ip = _remoteIp;
        port = _remotePort;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        if (_localPort < 0) ipAndPort(_sock, false, _localIp, _localPort);
        ip = _localIp;
        port = _localPort;
    }
    socket_t socket() const override { return _sock; }

    bool hasBufferedInput() const { return _in.size() > _inPos; }

    bool flush() {
        std::size_t sent = 0;
        while (sent < _out.size()) {
            // Tries to send first and polls only when the socket's buffer is full. A partial send
            // moves the start: if 60 of 100 bytes go out, the next call sends the other 40.
            // MSG_NOSIGNAL makes a closed peer an error instead of a SIGPIPE.
            ssize_t n = ::send(_sock, _out.data() + sent, _out.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (pollFor(_sock, POLLOUT, _writeTimeoutMs) <= 0) return false;
            } else {
                return false;
            }
        }
        _out.clear();
        return true;
    }

private:
    static constexpr std::size_t kReadBuffer = 16 * 1024;
    static constexpr std::size_t kWriteBuffer = 64 * 1024;

    // Returns 0 when the client has closed, and -1 on an error or when nothing arrives within the
    // read timeout.
    ssize_t _recv(char* ptr, std::size_t size) {
        for (;;) {
            ssize_t n = ::recv(_sock, ptr, size, MSG_DONTWAIT);
            if (n >= 0) return n;
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
            if (pollFor(_sock, POLLIN, _readTimeoutMs) <= 0) return -1;
        }
    }

    socket_t _sock;
    int _readTimeoutMs;
    int _writeTimeoutMs;
    std::string _in;
    // Index of the first unread byte in _in, never beyond its size.
    std::size_t _inPos = 0;
    std::string _out;
    mutable std::string _remoteIp;
    // -1 means not asked yet.
    mutable int _remotePort = -1;
    mutable std::string _localIp;
    mutable int _localPort = -1;
};

}  // namespace

// Owns sock and must close it however the loop ends. On Linux, setpriority() with a thread id
// affects that thread alone, and thread_local makes the call happen once per worker, not once per
// connection.
bool OneSendServer::process_and_close_socket(socket_t sock) {
    // Connection threads are many and the storage's writer is one: it runs first when both wait.
    thread_local const bool lowered = ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 5) == 0;
    (void)lowered;
    using Clock = std::chrono::steady_clock;
    constexpr int kStopCheckMs = 10;  // how soon an idle connection sees the server stop
    const auto ms = [](time_t sec, time_t usec) { return static_cast<int>(sec * 1000 + usec / 1000); };
    GatheringStream strm(sock, ms(read_timeout_sec_, read_timeout_usec_),
                         ms(write_timeout_sec_, write_timeout_usec_));
    const auto idleLimit = std::chrono::seconds(keep_alive_timeout_sec_);
    bool ret = false;
    // httplib sets svr_sock_ to INVALID_SOCKET when it stops. The last permitted round passes left
    // == 1, which tells httplib to announce the close to the client.
    for (std::size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
        // Keep-alive: wait for the next request, watching for the server to stop.
        if (!strm.hasBufferedInput()) {
            const auto idleSince = Clock::now();
            int ready = 0;
            // Waits in slices of 10 ms, so that a stop is noticed long before the idle limit of
            // whole seconds runs out.
            while ((ready = pollFor(sock, POLLIN, kStopCheckMs)) == 0) {
                if (svr_sock_ == INVALID_SOCKET || Clock::now() - idleSince > idleLimit) break;
            }
            if (ready <= 0) break;
        }
        bool closed = false;
        ret = process_request(strm, left == 1, closed, nullptr);
        // The flush comes first in the condition so that an answer is also sent when httplib
        // reports a failure or wants to close.
        if (!strm.flush() || !ret || closed) break;
    }
    strm.flush();
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ret;
}

}  // namespace tw::server
