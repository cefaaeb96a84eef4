#pragma once
// A client socket spoken to byte by byte, for the tests of connection handling.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace tw::test {

// A form POST as raw bytes; `extra` is more header lines, each ending in CRLF.
inline std::string formPost(const std::string& path, const std::string& body, const std::string& extra = "") {
    return "POST " + path +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n" + extra +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

class RawConnection {
public:
    explicit RawConnection(int port) {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        _connected = ::connect(_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
        timeval limit{5, 0};  // a server that stops reading fails the send instead of hanging the test
        ::setsockopt(_fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    }
    ~RawConnection() { ::close(_fd); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    bool connected() const { return _connected; }
    void send(const std::string& s) {
        ASSERT_EQ(::send(_fd, s.data(), s.size(), MSG_NOSIGNAL), ssize_t(s.size()));
    }
    // Reads until `count` answers have fully arrived (by Content-Length) or 5 s pass.
    std::string readAnswers(int count) {
        return readWhile([&](const std::string& in) { return answersIn(in) < count; });
    }
    // Whatever arrives until `text` is in it, for at most 5 s.
    std::string readUntil(const std::string& text) {
        return readWhile([&](const std::string& in) { return in.find(text) == std::string::npos; });
    }
    template <class More>
    std::string readWhile(More more) {
        std::string in;
        for (int waited = 0; waited < 5000 && more(in); waited += 50) {
            pollfd p{_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            char buf[4096];
            ssize_t n = ::recv(_fd, buf, sizeof(buf), 0);
            if (n <= 0) break;
            in.append(buf, static_cast<std::size_t>(n));
        }
        return in;
    }
    // The peer closed (or reset) the connection within `ms`, with nothing more to read.
    bool closedByPeer(int ms = 3000) {
        pollfd p{_fd, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return false;
        char c;
        const ssize_t n = ::recv(_fd, &c, 1, 0);
        return n == 0 || (n < 0 && errno == ECONNRESET);
    }
    // Sends without failing the test: false once the peer has closed.
    bool trySend(const std::string& s) {
        return ::send(_fd, s.data(), s.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(s.size());
    }
    // Waits up to `ms` for something to arrive and returns it; empty on close or time-out.
    std::string readNowOrWait(int ms) {
        pollfd p{_fd, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return {};
        return readNow();
    }
    // What has arrived so far, without waiting.
    std::string readNow() {
        std::string in;
        char buf[4096];
        ssize_t n;
        while ((n = ::recv(_fd, buf, sizeof(buf), MSG_DONTWAIT)) > 0)
            in.append(buf, static_cast<std::size_t>(n));
        return in;
    }

    static int answersIn(const std::string& s) {
        int n = 0;
        std::size_t at = 0;
        for (;;) {
            std::size_t head = s.find("HTTP/1.1 ", at);
            if (head == std::string::npos) return n;
            if (s.compare(head, 12, "HTTP/1.1 100") == 0) {
                at = head + 12;
                continue;
            }
            std::size_t end = s.find("\r\n\r\n", head);
            std::size_t len = s.find("Content-Length: ", head);
            if (end == std::string::npos || len == std::string::npos || len > end) return n;
            std::size_t body = std::stoul(s.substr(len + 16));
            if (s.size() < end + 4 + body) return n;
            ++n;
            at = end + 4 + body;
        }
    }

private:
    int _fd = -1;
    bool _connected = false;
};

}  // namespace tw::test
