#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "http/HttpMessage.h"
#include "http/RequestParser.h"
#include "http/WorkerPool.h"

namespace tw::server {

class EventLoop;

// An answer given later, from any thread, once: the loop of its connection writes it. Copies
// share it; when the last goes unanswered (a path that forgot it, a thrown error) the request
// is answered 500, so that its connection never waits for ever.
class LaterAnswer {
public:
    // Runs `make` on the connection's loop and writes what it returns.
    void send(std::function<HttpResponse()> make) const;

private:
    friend class EventLoop;
    friend class AnswerTicket;
    struct State;
    std::shared_ptr<State> _state;
};

// Given to a handler with its request: later() says that the answer comes through the
// LaterAnswer it returns (the same one however often it is called), and the handler returns
// no answer of its own.
class AnswerTicket {
public:
    AnswerTicket(const AnswerTicket&) = delete;
    AnswerTicket& operator=(const AnswerTicket&) = delete;
    LaterAnswer later();
    bool deferred() const { return _later._state != nullptr; }

private:
    friend class EventLoop;
    AnswerTicket(EventLoop& loop, int fd, uint64_t id) : _loop(loop), _fd(fd), _id(id) {}
    EventLoop& _loop;
    int _fd;
    uint64_t _id;
    LaterAnswer _later;
};

struct ConnectionLimits {
    std::chrono::milliseconds requestTimeout{10'000};  // a whole request, head and body; also a write
    std::chrono::milliseconds idleTimeout{2'000};      // between requests on a kept connection
    // The same for a connection from a proxy (proxyPeer says which): longer than the proxy keeps
    // its idle upstream connections, so that the proxy, never the server, closes them.
    std::chrono::milliseconds proxyIdleTimeout{75'000};
    std::function<bool(std::string_view peer)> proxyPeer;
    std::size_t maxConnections = 10'000;               // more are answered 503 and closed at once
    int maxRequestsPerConnection = 1000;
    ParserLimits parser;
};

// One thread with epoll serving many connections: it reads and frames requests, runs each one
// itself (the handler may wait briefly on storage) or hands it to the worker pool when it may
// wait long (a password hash), and writes the answer back. A handler may also answer later
// (a write waiting for its commit): the loop serves its other connections meanwhile, and reads
// no further request of that connection until the answer is out, so answers keep their order. A slow or idle client costs a buffer
// and a timer, never a thread. Several loops may share the work: one accepts and hands each new
// connection to the loop with the fewest.
class EventLoop {
public:
    // The answer, or none when the handler took ticket.later().
    using Handler = std::function<std::optional<HttpResponse>(HttpRequest&, AnswerTicket& ticket)>;
    // True for a request that may wait long: it goes to the worker pool.
    using MayBlock = std::function<bool(const HttpRequest&)>;
    // Picks the loop that takes a new connection.
    using HandOff = std::function<void(int fd, std::string peer)>;

    // `open` counts the connections of every loop sharing the work (for the cap).
    EventLoop(ConnectionLimits limits, std::atomic<std::size_t>& open, WorkerPool& workers, Handler handler,
              MayBlock mayBlock);
    // Takes the listening socket (non-blocking) and closes it when done. A loop without
    // handOff keeps what it accepts.
    EventLoop(int listenFd, ConnectionLimits limits, std::atomic<std::size_t>& open, WorkerPool& workers,
              Handler handler, MayBlock mayBlock, HandOff handOff = {});
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // Serves until stop(), then finishes the requests in flight; false when epoll fails.
    bool run();
    // From any thread.
    void stop();
    // From any thread: this loop serves the accepted connection from now on.
    void adopt(int fd, std::string peer);
    // Connections this loop serves (approximately, from another thread).
    std::size_t connections() const { return _mine.load(std::memory_order_relaxed); }
    // From any thread: how long this loop has kept work waiting, the longer of the oldest
    // connection or answer handed to it and not yet taken, and the events it is busy with now.
    // Zero for a loop that keeps up, however many connections it holds.
    std::chrono::milliseconds stalledFor() const;

private:
    friend class LaterAnswer;
    friend class AnswerTicket;
    struct Connection;
    struct Done {
        int fd;
        uint64_t id;
        HttpResponse response;
        std::function<HttpResponse()> make;  // when given, makes the response on the loop
    };
    // What other threads hand to this loop, taken all at once.
    struct Inbox {
        std::vector<Done> done;
        std::vector<std::pair<int, std::string>> adopted;
    };

    void _accept();
    void _refuse(int fd);
    void _take(int fd, std::string peer);
    void _takeInbox();
    void _post(std::function<void(Inbox&)> push);
    void _deliver(Done done);
    // The handler's answer; none when it answers later.
    std::optional<HttpResponse> _run(HttpRequest& request, int fd, uint64_t id);
    void _wake();
    void _arm(std::chrono::steady_clock::time_point deadline);
    void _pump(Connection& c);
    bool _flush(Connection& c);
    // False when the request went to the pool; true when it was answered here.
    bool _dispatch(Connection& c);
    void _setAnswer(Connection& c, const HttpResponse& res);
    void _fail(Connection& c, int status);
    void _finishAnswered(Connection& c);
    void _linger(Connection& c);
    void _close(Connection& c);
    void _sweep();
    void _beginStop();

    int _listenFd;
    int _epollFd = -1;
    int _wakeFd = -1;
    int _spareFd = -1;  // given up to accept and refuse when the process is out of descriptors
    ConnectionLimits _limits;
    std::atomic<std::size_t>& _openAll;
    WorkerPool& _workers;
    Handler _handler;
    MayBlock _mayBlock;
    HandOff _handOff;
    std::vector<std::unique_ptr<Connection>> _connections;  // by descriptor
    std::size_t _open = 0;
    std::atomic<std::size_t> _mine{0};
    uint64_t _nextId = 1;
    std::chrono::steady_clock::time_point _lastCapWarning{};
    std::atomic<bool> _stopRequested{false};
    bool _stopping = false;

    // The next deadline of any connection; max() when none is pending, and the loop sleeps.
    std::chrono::steady_clock::time_point _nextSweep = std::chrono::steady_clock::time_point::max();
    std::chrono::steady_clock::time_point _lastSweep{};
    // Since when the loop has been handling its current events; zero while it waits for more.
    std::atomic<int64_t> _busySinceNs{0};

    mutable std::mutex _inboxMutex;
    Inbox _inbox;               // under _inboxMutex
    bool _wakePending = false;  // under _inboxMutex: the eventfd holds a wake-up not yet taken
    int64_t _inboxSinceNs = 0;  // under _inboxMutex: when the oldest item came; zero when empty
};

}  // namespace tw::server
