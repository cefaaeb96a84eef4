// The machine's ceiling for loopback HTTP: the least an epoll server can do per request (find the
// head's end, skip a Content-Length body, send a fixed JSON answer), one loop per thread on its
// own SO_REUSEPORT socket. The game server's figures are read against this one.
//   server_http_ceiling PORT [THREADS]
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

// Each thread runs serve() on its own: it accepts connections into its own epoll set and collects
// the bytes of each one in a buffer keyed by descriptor. answerAll() cuts the whole requests out
// of that buffer and adds one prebuilt answer for each, and a single send returns them together.
// The threads share only constants, so there is no locking.
const std::string kBody = R"({"status":"ok"})";
const std::string kAnswer =
    "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
    std::to_string(kBody.size()) + "\r\n\r\n" + kBody;

int listenOn(int port) {
    // Non-blocking, so that the accept loop in serve() can end once no connection is waiting.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof(one));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        std::perror("listen");
        std::exit(1);
    }
    return fd;
}

// Answers every whole request in `in` and drops it; false on a head it cannot read.
bool answerAll(std::string& in, std::string& out) {
    std::size_t pos = 0;
    for (;;) {
        const std::size_t end = in.find("\r\n\r\n", pos);
        if (end == std::string::npos) break;
        std::size_t length = 0;
        const std::size_t cl = in.find("Content-Length: ", pos);
        // A match past the head's end belongs to a body or a later request and does not count; 16
        // skips the header's name, colon and space.
        if (cl != std::string::npos && cl < end) length = std::strtoul(in.c_str() + cl + 16, nullptr, 10);
        // With the head's end at 100 and a body of 20, the request takes 124 bytes; with fewer
        // here, it stays in the buffer for the next recv.
        if (in.size() < end + 4 + length) break;
        pos = end + 4 + length;
        out += kAnswer;
    }
    in.erase(0, pos);
    return in.size() < 1 << 20;
}

void serve(int port) {
    const int lfd = listenOn(port);
    const int ep = ::epoll_create1(0);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = lfd;
    ::epoll_ctl(ep, EPOLL_CTL_ADD, lfd, &ev);
    std::unordered_map<int, std::string> buffers;
    epoll_event events[256];
    char buf[65536];
    std::string out;
    for (;;) {
        const int n = ::epoll_wait(ep, events, 256, -1);
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            if (fd == lfd) {
                int c;
                while ((c = ::accept4(lfd, nullptr, nullptr, SOCK_NONBLOCK)) >= 0) {
                    int one = 1;
                    ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
                    epoll_event cev{};
                    cev.events = EPOLLIN;
                    cev.data.fd = c;
                    ::epoll_ctl(ep, EPOLL_CTL_ADD, c, &cev);
                }
                continue;
            }
            std::string& in = buffers[fd];
            // One read per event is enough: epoll is level-triggered here and reports the
            // descriptor again while bytes remain.
            const ssize_t r = ::recv(fd, buf, sizeof(buf), 0);
            if (r <= 0) {
                if (r < 0 && errno == EAGAIN) continue;
                ::close(fd);
                // The kernel reuses descriptor numbers, so a buffer left behind would put old
                // bytes in front of a new connection's first request.
                buffers.erase(fd);
                continue;
            }
            in.append(buf, static_cast<std::size_t>(r));
            out.clear();
            // No unsent output is kept, so a send that takes only part of the answers ends the
            // connection.
            if (!answerAll(in, out) || (!out.empty() && ::send(fd, out.data(), out.size(), MSG_NOSIGNAL) !=
                                                            static_cast<ssize_t>(out.size()))) {
                ::close(fd);
                buffers.erase(fd);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PORT [THREADS]\n", argv[0]);
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const int threads = argc > 2 ? std::atoi(argv[2]) : 2;
    std::vector<std::thread> loops;
    for (int i = 0; i < threads; ++i) loops.emplace_back(serve, port);
    std::printf("listening on 127.0.0.1:%d\n", port);
    std::fflush(stdout);
    for (auto& t : loops) t.join();
}
