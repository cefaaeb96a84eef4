#include "http/EventLoop.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <spdlog/spdlog.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace tw::server {

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint64_t kListenTag = ~uint64_t{0};
constexpr uint64_t kWakeTag = ~uint64_t{0} - 1;
constexpr std::size_t kReadChunk = 64 * 1024;
// Deadlines are seconds long: a few milliseconds late is fine, and saves wake-ups.
constexpr auto kTimerSlack = std::chrono::milliseconds(5);
// A sweep looks at every connection: at most this often, however the deadlines fall.
constexpr auto kSweepEvery = std::chrono::milliseconds(100);
// After the last answer the socket is drained for a while, so that unread input (a refused
// body) does not turn the close into a reset that destroys the answer on its way.
constexpr auto kLingerFor = std::chrono::seconds(2);
constexpr std::size_t kLingerBytes = 256 * 1024;

std::string peerAddress(const sockaddr_storage& a) {
    char text[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&a)->sin_addr, text, sizeof(text));
    } else if (a.ss_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&a);
        if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr)) {
            ::inet_ntop(AF_INET, &in6->sin6_addr.s6_addr[12], text, sizeof(text));
        } else {
            ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof(text));
        }
    }
    return text;
}

int64_t sinceEpochNs(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

std::chrono::milliseconds ageOf(int64_t sinceNs, Clock::time_point now) {
    if (sinceNs == 0) return std::chrono::milliseconds(0);
    const auto age = std::chrono::nanoseconds(sinceEpochNs(now) - sinceNs);
    return std::max(std::chrono::milliseconds(0), std::chrono::duration_cast<std::chrono::milliseconds>(age));
}

}  // namespace

struct LaterAnswer::State {
    State(EventLoop& l, int f, uint64_t i) : loop(l), fd(f), id(i) {}
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() {
        if (!sent.exchange(true)) loop._deliver({fd, id, errorResponse(500), {}});
    }
    EventLoop& loop;
    int fd;
    uint64_t id;
    std::atomic<bool> sent{false};
};

void LaterAnswer::send(std::function<HttpResponse()> make) const {
    if (!_state || _state->sent.exchange(true)) return;
    _state->loop._deliver({_state->fd, _state->id, {}, std::move(make)});
}

LaterAnswer AnswerTicket::later() {
    if (!_later._state) _later._state = std::make_shared<LaterAnswer::State>(_loop, _fd, _id);
    return _later;
}

struct EventLoop::Connection {
    Connection(int f, uint64_t i, std::string p, const ParserLimits& limits)
        : fd(f), id(i), peer(std::move(p)), parser(limits) {}

    int fd;
    uint64_t id;
    std::string peer;
    std::chrono::milliseconds idleTimeout{0};
    std::string in;  // received, not yet taken by the parser
    RequestParser parser;
    std::string out;
    std::size_t outPos = 0;
    bool busy = false;  // a worker has its request
    bool closeAfterWrite = false;
    bool lingering = false;
    bool continueSent = false;
    bool headRequest = false;
    bool http10 = false;
    bool keepAlive = true;
    // The last read took less than it asked for: the socket is empty until its next event.
    bool drained = false;
    int served = 0;
    std::size_t lingerBudget = 0;  // bytes still read past after the last answer
    Clock::time_point idleSince;
    Clock::time_point requestSince;
    Clock::time_point writeSince;
    Clock::time_point lingerUntil;

    bool writing() const { return outPos < out.size(); }
};

EventLoop::EventLoop(ConnectionLimits limits, std::atomic<std::size_t>& open, WorkerPool& workers,
                     Handler handler, MayBlock mayBlock)
    : EventLoop(-1, limits, open, workers, std::move(handler), std::move(mayBlock)) {}

EventLoop::EventLoop(int listenFd, ConnectionLimits limits, std::atomic<std::size_t>& open,
                     WorkerPool& workers, Handler handler, MayBlock mayBlock, HandOff handOff)
    : _listenFd(listenFd),
      _limits(limits),
      _openAll(open),
      _workers(workers),
      _handler(std::move(handler)),
      _mayBlock(std::move(mayBlock)),
      _handOff(std::move(handOff)) {
    _epollFd = ::epoll_create1(EPOLL_CLOEXEC);
    _wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (_listenFd >= 0) _spareFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (_epollFd < 0 || _wakeFd < 0) throw std::runtime_error("epoll: cannot start");
    epoll_event ev{};
    ev.events = EPOLLIN;
    if (_listenFd >= 0) {
        ev.data.u64 = kListenTag;
        ::epoll_ctl(_epollFd, EPOLL_CTL_ADD, _listenFd, &ev);
    }
    ev.data.u64 = kWakeTag;
    ::epoll_ctl(_epollFd, EPOLL_CTL_ADD, _wakeFd, &ev);
}

EventLoop::~EventLoop() {
    for (auto& c : _connections) {
        if (c) ::close(c->fd);
    }
    for (auto& [fd, peer] : _inbox.adopted) ::close(fd);
    if (_listenFd >= 0) ::close(_listenFd);
    if (_spareFd >= 0) ::close(_spareFd);
    ::close(_wakeFd);
    ::close(_epollFd);
}

void EventLoop::stop() {
    _stopRequested = true;
    _wake();
}

void EventLoop::_wake() {
    const uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(_wakeFd, &one, sizeof(one));
}

// One wake-up is written for everything posted until the loop empties the inbox, and the loop
// empties it whole in the same locked step that clears the mark: whatever comes after that
// step writes a wake-up of its own, so nothing waits in the inbox unseen.
void EventLoop::_post(std::function<void(Inbox&)> push) {
    bool wake = false;
    {
        std::lock_guard lock(_inboxMutex);
        push(_inbox);
        if (_inboxSinceNs == 0) _inboxSinceNs = sinceEpochNs(Clock::now());
        if (!_wakePending) {
            _wakePending = true;
            wake = true;
        }
    }
    if (wake) _wake();
}

void EventLoop::_deliver(Done done) {
    _post([&](Inbox& in) { in.done.push_back(std::move(done)); });
}

void EventLoop::adopt(int fd, std::string peer) {
    _mine.fetch_add(1, std::memory_order_relaxed);  // counted now, so that a burst is spread
    _post([&](Inbox& in) { in.adopted.emplace_back(fd, std::move(peer)); });
}

std::chrono::milliseconds EventLoop::stalledFor() const {
    const auto now = Clock::now();
    int64_t inboxSince;
    {
        std::lock_guard lock(_inboxMutex);
        inboxSince = _inboxSinceNs;
    }
    return std::max(ageOf(inboxSince, now), ageOf(_busySinceNs.load(std::memory_order_relaxed), now));
}

void EventLoop::_takeInbox() {
    Inbox in;
    {
        std::lock_guard lock(_inboxMutex);
        std::swap(in, _inbox);
        _wakePending = false;
        _inboxSinceNs = 0;
    }
    for (auto& [fd, peer] : in.adopted) {
        _mine.fetch_sub(1, std::memory_order_relaxed);
        if (_stopping) {
            ::close(fd);
            --_openAll;
            continue;
        }
        _take(fd, std::move(peer));
    }
    for (Done& d : in.done) {
        auto index = static_cast<std::size_t>(d.fd);
        if (index >= _connections.size() || !_connections[index] || _connections[index]->id != d.id) continue;
        Connection& c = *_connections[index];
        if (!c.busy) continue;  // answered already: a second answer would break the stream
        if (d.make) {
            try {
                d.response = d.make();
            } catch (...) {
                d.response = errorResponse(500);
            }
        }
        _setAnswer(c, d.response);
        _pump(c);
    }
}

void EventLoop::_arm(Clock::time_point deadline) {
    deadline = std::max(deadline, _lastSweep + kSweepEvery);
    if (deadline < _nextSweep) _nextSweep = deadline;
}

bool EventLoop::run() {
    epoll_event events[256];
    while (!(_stopping && _open == 0)) {
        // No deadline pending: sleep until something happens.
        int wait = -1;
        if (_nextSweep != Clock::time_point::max()) {
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(_nextSweep - Clock::now() + kTimerSlack)
                    .count();
            wait = static_cast<int>(std::clamp<int64_t>(ms, 0, 60'000));
        }
        _busySinceNs.store(0, std::memory_order_relaxed);
        const int n = ::epoll_wait(_epollFd, events, 256, wait);
        if (n < 0 && errno != EINTR) return false;
        _busySinceNs.store(sinceEpochNs(Clock::now()), std::memory_order_relaxed);
        for (int i = 0; i < n; ++i) {
            const uint64_t tag = events[i].data.u64;
            if (tag == kListenTag) {
                _accept();
            } else if (tag == kWakeTag) {
                uint64_t count = 0;
                [[maybe_unused]] auto r = ::read(_wakeFd, &count, sizeof(count));
                if (_stopRequested && !_stopping) _beginStop();
                _takeInbox();
            } else if (tag < _connections.size() && _connections[tag]) {
                _connections[tag]->drained = false;
                _pump(*_connections[tag]);
            }
        }
        if (Clock::now() >= _nextSweep) _sweep();
    }
    return true;
}

void EventLoop::_accept() {
    for (int i = 0; i < 64 && _listenFd >= 0; ++i) {
        sockaddr_storage addr{};
        socklen_t len = sizeof(addr);
        int fd = ::accept4(_listenFd, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if ((errno == EMFILE || errno == ENFILE) && _spareFd >= 0) {
                // Out of descriptors: take the waiting client with the spare one and refuse it,
                // rather than leave it queued (and the listener ready) for ever.
                ::close(_spareFd);
                fd = ::accept4(_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd >= 0) _refuse(fd);
                _spareFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
                continue;
            }
            return;
        }
        if (_openAll.load(std::memory_order_relaxed) >= _limits.maxConnections) {
            _refuse(fd);
            const auto now = Clock::now();
            if (now - _lastCapWarning > std::chrono::minutes(1)) {
                _lastCapWarning = now;
                spdlog::warn("{} connections open, the most allowed: refusing new ones", _openAll.load());
            }
            continue;
        }
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        ++_openAll;
        if (_handOff) {
            _handOff(fd, peerAddress(addr));
        } else {
            _take(fd, peerAddress(addr));
        }
    }
}

// The connection is counted in _openAll already.
void EventLoop::_take(int fd, std::string peer) {
    if (static_cast<std::size_t>(fd) >= _connections.size())
        _connections.resize(static_cast<std::size_t>(fd) + 1);
    auto c = std::make_unique<Connection>(fd, _nextId++, std::move(peer), _limits.parser);
    c->idleTimeout = _limits.proxyPeer && _limits.proxyPeer(c->peer) ? _limits.proxyIdleTimeout : _limits.idleTimeout;
    c->idleSince = Clock::now();
    _arm(c->idleSince + c->idleTimeout);
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
    ev.data.u64 = static_cast<uint64_t>(fd);
    if (::epoll_ctl(_epollFd, EPOLL_CTL_ADD, fd, &ev) != 0) {
        ::close(fd);
        --_openAll;
        return;
    }
    _connections[static_cast<std::size_t>(fd)] = std::move(c);
    ++_open;
    _mine.fetch_add(1, std::memory_order_relaxed);
}

void EventLoop::_refuse(int fd) {
    static const std::string busy = serializeResponse(errorResponse(503), false, true, false);
    [[maybe_unused]] auto n = ::send(fd, busy.data(), busy.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(fd);
}

// Moves a connection on as far as it can go without waiting: write what is pending, frame what
// has arrived, read more. Returns when the socket would block, a worker has the request, or the
// connection is closed (then `c` is gone).
void EventLoop::_pump(Connection& c) {
    char buffer[kReadChunk];
    for (;;) {
        if (c.lingering) {
            ssize_t n;
            while ((n = ::recv(c.fd, buffer, sizeof(buffer), 0)) > 0) {
                c.lingerBudget -= std::min<std::size_t>(c.lingerBudget, static_cast<std::size_t>(n));
                if (c.lingerBudget == 0) break;  // no more is read for nothing: a reset ends it
            }
            if (n >= 0 || (errno != EAGAIN && errno != EINTR)) _close(c);
            return;
        }
        if (c.busy) return;
        if (c.writing() && !_flush(c)) return;
        if (c.closeAfterWrite) {
            _linger(c);
            continue;
        }
        if (!c.in.empty()) {
            const bool wasStarted = c.parser.started();
            std::size_t pos = 0;
            const auto status = c.parser.parse(c.in, pos);
            c.in.erase(0, pos);
            if (!wasStarted && c.parser.started()) {
                c.requestSince = Clock::now();
                _arm(c.requestSince + _limits.requestTimeout);
            }
            if (status == RequestParser::Status::Complete) {
                if (!_dispatch(c)) return;  // a worker has it
                continue;                   // answered here: write it, then read on
            }
            if (status == RequestParser::Status::Failed) {
                _fail(c, c.parser.errorStatus());
                continue;
            }
            if (c.parser.wantsContinue() && !c.continueSent) {
                c.continueSent = true;
                c.out = "HTTP/1.1 100 Continue\r\n\r\n";
                c.outPos = 0;
                c.writeSince = Clock::now();
                _arm(c.writeSince + _limits.requestTimeout);
                continue;
            }
        }
        if (c.in.empty() && c.in.capacity() > 2 * kReadChunk) std::string().swap(c.in);
        // Saves the read that would only say "nothing more" after each request: data that comes
        // later brings an event of its own.
        if (c.drained) return;
        const ssize_t n = ::recv(c.fd, buffer, sizeof(buffer), 0);
        if (n > 0) {
            c.in.append(buffer, static_cast<std::size_t>(n));
            c.drained = static_cast<std::size_t>(n) < sizeof(buffer);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        _close(c);  // the peer closed, or the connection failed
        return;
    }
}

// True when everything is written; false when the socket is full (an EPOLLOUT edge will
// follow) or the connection failed and is closed.
bool EventLoop::_flush(Connection& c) {
    while (c.writing()) {
        const ssize_t n = ::send(c.fd, c.out.data() + c.outPos, c.out.size() - c.outPos, MSG_NOSIGNAL);
        if (n > 0) {
            c.outPos += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return false;
        } else {
            _close(c);
            return false;
        }
    }
    c.out.clear();
    if (c.out.capacity() > 2 * kReadChunk) std::string().swap(c.out);
    c.outPos = 0;
    if (!c.parser.started()) {
        c.idleSince = Clock::now();
        _arm(c.idleSince + c.idleTimeout);
    }
    return true;
}

bool EventLoop::_dispatch(Connection& c) {
    HttpRequest& req = c.parser.request();
    req.remoteAddress = c.peer;
    c.busy = true;
    c.headRequest = req.method == "HEAD";
    c.http10 = req.minorVersion == 0;
    c.keepAlive = req.keepAlive;
    c.continueSent = false;
    if (!_mayBlock || !_mayBlock(req)) {
        HttpRequest request = std::move(req);
        c.parser.reset();
        auto res = _run(request, c.fd, c.id);
        if (!res) return false;  // answered later: the connection stays busy until then
        _setAnswer(c, *res);
        return true;
    }
    auto request = std::make_shared<HttpRequest>(std::move(req));
    c.parser.reset();
    // A request that waited in the queue past its time is not worth running any more: its
    // client is about to give up, and the work would only make the queue longer.
    const auto deadline = c.requestSince + _limits.requestTimeout;
    _workers.submit([this, fd = c.fd, id = c.id, request, deadline] {
        std::optional<HttpResponse> res;
        if (Clock::now() >= deadline) {
            res = errorResponse(503);
        } else {
            res = _run(*request, fd, id);
        }
        if (res) _deliver({fd, id, std::move(*res), {}});
    });
    return false;
}

std::optional<HttpResponse> EventLoop::_run(HttpRequest& request, int fd, uint64_t id) {
    AnswerTicket ticket(*this, fd, id);
    std::optional<HttpResponse> res;
    try {
        res = _handler(request, ticket);
    } catch (...) {
        // A handler must never end its connection's service: a worker would die, a loop stop.
        res = errorResponse(500);
    }
    // A later answer, once taken, is the one: another given now would come before or after it.
    if (ticket.deferred()) return std::nullopt;
    if (!res) res = errorResponse(500);
    return res;
}

void EventLoop::_setAnswer(Connection& c, const HttpResponse& res) {
    c.busy = false;
    ++c.served;
    const bool keep = c.keepAlive && !_stopping && !res.close && c.served < _limits.maxRequestsPerConnection;
    c.out = serializeResponse(res, c.headRequest, !keep, c.http10);
    c.outPos = 0;
    c.writeSince = Clock::now();
    _arm(c.writeSince + _limits.requestTimeout);
    c.closeAfterWrite = !keep;
    c.lingerBudget = kLingerBytes;
}

void EventLoop::_fail(Connection& c, int status) {
    c.out = serializeResponse(errorResponse(status), false, true, false);
    c.outPos = 0;
    c.writeSince = Clock::now();
    _arm(c.writeSince + _limits.requestTimeout);
    c.closeAfterWrite = true;
    // A refused body is still on its way and may be read past; a refused head is not worth it.
    c.lingerBudget = status == 413 ? 2 * _limits.parser.maxBodyBytes + kReadChunk : kLingerBytes;
}

void EventLoop::_linger(Connection& c) {
    ::shutdown(c.fd, SHUT_WR);
    c.lingering = true;
    c.in.clear();
    c.lingerUntil = Clock::now() + std::min<Clock::duration>(kLingerFor, _limits.requestTimeout);
    _arm(c.lingerUntil);
}

void EventLoop::_close(Connection& c) {
    const auto index = static_cast<std::size_t>(c.fd);
    ::epoll_ctl(_epollFd, EPOLL_CTL_DEL, c.fd, nullptr);
    ::close(c.fd);
    --_open;
    --_openAll;
    _mine.fetch_sub(1, std::memory_order_relaxed);
    _connections[index].reset();
}

// Deadlines: a request that takes too long to arrive gets 408, an answer that cannot be written
// or an idle connection is closed. A request with a worker has none.
// The deadline of each connection is found again here, so nothing else needs to forget one.
void EventLoop::_sweep() {
    const auto now = Clock::now();
    _nextSweep = Clock::time_point::max();
    _lastSweep = now;
    for (auto& slot : _connections) {
        if (!slot || slot->busy) continue;
        Connection& c = *slot;
        if (c.lingering) {
            if (now >= c.lingerUntil) {
                _close(c);
            } else {
                _arm(c.lingerUntil);
            }
        } else if (c.writing()) {
            if (now - c.writeSince >= _limits.requestTimeout) {
                _close(c);
            } else {
                _arm(c.writeSince + _limits.requestTimeout);
            }
        } else if (c.parser.started()) {
            if (now - c.requestSince >= _limits.requestTimeout) {
                _fail(c, 408);
                _pump(c);  // arms its own deadlines, or closes it
            } else {
                _arm(c.requestSince + _limits.requestTimeout);
            }
        } else if (now - c.idleSince >= c.idleTimeout || _stopping) {
            // A request that arrived since the last wake-up is served: closing over it would
            // answer the proxy that sent it with a reset.
            char byte = 0;
            if (!_stopping && ::recv(c.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0) {
                _pump(c);
            } else {
                _close(c);
            }
        } else {
            _arm(c.idleSince + c.idleTimeout);
        }
    }
}

void EventLoop::_beginStop() {
    _stopping = true;
    if (_listenFd >= 0) {
        ::epoll_ctl(_epollFd, EPOLL_CTL_DEL, _listenFd, nullptr);
        ::close(_listenFd);
        _listenFd = -1;
    }
    for (auto& slot : _connections) {
        if (!slot || slot->busy) continue;
        Connection& c = *slot;
        if (c.lingering) {
            c.lingerUntil = std::min(c.lingerUntil, Clock::now() + std::chrono::milliseconds(200));
            _arm(c.lingerUntil);
        } else if (c.writing()) {
            c.closeAfterWrite = true;
        } else {
            _close(c);  // idle, or a request not yet whole: nothing was promised to it
        }
    }
}

}  // namespace tw::server
