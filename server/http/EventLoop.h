#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "http/HttpMessage.h"
#include "http/RequestParser.h"
#include "http/WorkerPool.h"

namespace tw::server {

struct ConnectionLimits {
    std::chrono::milliseconds requestTimeout{10'000};  // a whole request, head and body; also a write
    std::chrono::milliseconds idleTimeout{2'000};      // between requests on a kept connection
    std::size_t maxConnections = 10'000;               // more are answered 503 and closed at once
    int maxRequestsPerConnection = 1000;
    ParserLimits parser;
};

// One thread with epoll serves every connection: it reads and frames requests, hands each to
// the worker pool and writes the answer back. A slow or idle client costs a buffer and a timer,
// never a thread.
class EventLoop {
public:
    using Handler = std::function<HttpResponse(HttpRequest&)>;

    // Takes the listening socket (non-blocking) and closes it when done.
    EventLoop(int listenFd, ConnectionLimits limits, WorkerPool& workers, Handler handler);
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // Serves until stop(), then finishes the requests in flight; false when epoll fails.
    bool run();
    // From any thread.
    void stop();

private:
    struct Connection;
    struct Done {
        int fd;
        uint64_t id;
        HttpResponse response;
    };

    void _accept();
    void _refuse(int fd);
    void _pump(Connection& c);
    bool _flush(Connection& c);
    void _dispatch(Connection& c);
    void _fail(Connection& c, int status);
    void _finishAnswered(Connection& c);
    void _linger(Connection& c);
    void _close(Connection& c);
    void _takeDone();
    void _sweep();
    void _beginStop();

    int _listenFd;
    int _epollFd = -1;
    int _wakeFd = -1;
    int _spareFd = -1;  // given up to accept and refuse when the process is out of descriptors
    ConnectionLimits _limits;
    WorkerPool& _workers;
    Handler _handler;
    std::vector<std::unique_ptr<Connection>> _connections;  // by descriptor
    std::size_t _open = 0;
    uint64_t _nextId = 1;
    std::chrono::steady_clock::time_point _lastCapWarning{};
    std::atomic<bool> _stopRequested{false};
    bool _stopping = false;

    std::mutex _doneMutex;
    std::vector<Done> _done;
};

}  // namespace tw::server
