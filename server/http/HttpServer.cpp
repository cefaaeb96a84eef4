/*
 * Serves the game's API over HTTP, and files for other addresses when a file source is set. bind()
 * opens the socket and builds the worker pool and the loops; run() then blocks in the loops until
 * stop(). Each request enters through handle(), is matched against a fixed route table and becomes
 * a call on the game service, whose body is sent at once or, for a write, after its commit. Loop
 * and worker threads run this code at the same time, so what they share is either constant or
 * guarded. The health answer gathers the state of service, writes, loops and workers.
 */
#include "http/HttpServer.h"

#include <spdlog/spdlog.h>
#include <sys/resource.h>

#include <chrono>
#include <functional>
#include <string_view>
#include <vector>

#include "http/ListenSocket.h"
#include "http/LoopGroup.h"
#include "http/WorkerPool.h"
#include "protocol/Messages.h"
#include "protocol/Wire.h"
#include "service/GameService.h"

namespace tw::server {

namespace {

using nlohmann::json;

// Splits at every slash and keeps empty elements, so that _answer can reject them: "/login/bob"
// gives "login" and "bob", "/login/" gives "login" and an empty one. A path that does not begin
// with a slash gives no elements.
std::vector<std::string> pathSegments(const std::string& path) {
    std::vector<std::string> out;
    if (path.empty() || path[0] != '/') return out;
    std::size_t start = 1;
    for (;;) {
        auto slash = path.find('/', start);
        out.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return out;
}

// The scheme matches in any case and spaces around the token are dropped: "BEARER  abc " gives
// "abc". A missing header, another scheme or only spaces gives an empty string.
std::string bearerToken(const HttpRequest& req) {
    const std::string* header = req.header("authorization");
    if (!header) return {};
    const std::string& h = *header;
    if (h.size() < 7) return {};
    std::string scheme = h.substr(0, 7);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "bearer ") return {};
    std::string token = h.substr(7);
    auto first = token.find_first_not_of(' ');
    auto last = token.find_last_not_of(' ');
    if (first == std::string::npos) return {};
    return token.substr(first, last - first + 1);
}

void answer(HttpResponse& res, int status, std::string body) {
    res.status = status;
    res.body = std::move(body);
}

void answer(HttpResponse& res, int status, const json& body) { answer(res, status, dumpJson(body)); }

using Args = std::vector<std::string>;
// Gives the answer's body to `reply`, now or (for a write) once its change is committed.
using Reply = std::function<void(std::string)>;
using Action = std::function<void(GameService&, const Args&, const Form&, const Caller&, const Reply&)>;

// One row per address. `args` leaves out the name itself, so "getrecord" with 2 matches a path of
// three elements.
struct Route {
    std::string_view name;
    std::size_t args;  // path elements after the name
    const char* method;
    Action action;
    bool writes = false;  // its outcome counts for /health's share of failed writes
};

// An action answered in the call itself.
template <typename F>
Action now(F f) {
    // `reply` runs before the action returns, so _answer sends the body from the call itself. If
    // `f` throws, nothing was replied yet and the catch in _answer supplies the body.
    return [f](GameService& s, const Args& a, const Form& form, const Caller& c, const Reply& reply) {
        reply(f(s, a, form, c));
    };
}

// An action whose write answers after its commit.
template <typename F>
Action later(F f) {
    // The callback holds its own copy of `reply`, since it may run after this call has ended. The
    // arguments, form and caller belong to the call: `f` must copy whatever it needs after
    // returning.
    return [f](GameService& s, const Args& a, const Form& form, const Caller& c, const Reply& reply) {
        f(s, a, form, c, [reply](nlohmann::json j) { reply(dumpJson(j)); });
    };
}

// Built once, on first use, and never changed, so late answers may keep a reference to a row. An
// action indexes its arguments unchecked and relies on _answer having compared their number with
// `args`: a row whose action reads a[1] needs at least 2.
const std::vector<Route>& routes() {
    static const std::vector<Route> table = {
        {"login", 1, "POST",
         now([](GameService& s, const Args& a, const Form& f, const Caller& c) {
             return dumpJson(s.login(a[0], f, c));
         }),
         true},
        {"register", 1, "POST",
         now([](GameService& s, const Args& a, const Form& f, const Caller& c) {
             return dumpJson(s.registerUser(a[0], f, c));
         }),
         true},
        {"savedata", 1, "POST",
         later([](GameService& s, const Args& a, const Form& f, const Caller& c, GameService::Answer answer) {
             s.saveData(a[0], f, c, std::move(answer));
         }),
         true},
        {"getuserdata", 1, "POST",
         now([](GameService& s, const Args& a, const Form& f, const Caller& c) {
             return dumpJson(s.getUserData(a[0], f, c));
         })},
        {"getrecord", 2, "POST",
         later([](GameService& s, const Args& a, const Form& f, const Caller& c, GameService::Answer answer) {
             s.getRecord(a[0], a[1], f, c, std::move(answer));
         })},
        {"getweeklycups", 2, "POST",
         now([](GameService& s, const Args& a, const Form& f, const Caller& c) {
             // This call already yields the body's text, so it needs no dumpJson.
             return s.getWeeklyCups(a[0], a[1], f, c);
         })},
        {"getweekly_battle_result", 2, "POST",
         now([](GameService& s, const Args& a, const Form& f, const Caller& c) {
             return dumpJson(s.getWeeklyBattleResult(a[0], a[1], f, c));
         })},
        {"saverecord", 1, "POST",
         later([](GameService& s, const Args& a, const Form& f, const Caller& c, GameService::Answer answer) {
             s.saveRecord(a[0], f, c, std::move(answer));
         }),
         true},
        {"logout", 1, "POST",
         now([](GameService& s, const Args& a, const Form& f, const Caller& c) {
             return dumpJson(s.logout(a[0], f, c));
         }),
         true},
        {"testclock", 0, "POST",
         now([](GameService& s, const Args&, const Form& f, const Caller&) {
             return dumpJson(s.advanceTestClock(f));
         })},
        // Answered by HttpServer::_health.
        {"health", 0, "GET", now([](GameService&, const Args&, const Form&, const Caller&) { return std::string(); })},
    };
    return table;
}

// Logins and registrations compute a password hash (and may wait for a slot to do so): they
// run on the workers, so that a loop never stops serving its other connections for that long.
bool mayWaitLong(const HttpRequest& req) {
    // The slash after the name belongs to the test: "/login" alone lacks its argument, is refused
    // without any hashing and can stay on the loop. The method is not looked at, so a GET of
    // "/login/bob" also goes to a worker before it gets its 405.
    const std::string_view path = req.path;
    return path.starts_with("/login/") || path.starts_with("/register/");
}

// The envelope says success. Its keys are written in order, so the last "errorcode" is the
// envelope's own, whatever "data" holds before it.
bool succeeded(std::string_view envelope) {
    constexpr std::string_view key = "\"errorcode\":";
    const auto at = envelope.rfind(key);
    return at != std::string_view::npos && envelope.substr(at + key.size(), 1) == "1";
}

// The first element of the path names one of the game's addresses.
bool isApiPath(std::string_view path) {
    // Must agree with the choice in _answer between API and files, or a file would be read on a
    // loop. Only the name counts: "/login/a/b" is still an API path, though no route fits it.
    if (!path.starts_with('/')) return false;
    const std::string_view first = path.substr(
        1, path.find('/', 1) == std::string_view::npos ? std::string_view::npos : path.find('/', 1) - 1);
    for (const Route& r : routes()) {
        if (r.name == first) return true;
    }
    return false;
}

}  // namespace

HttpServer::HttpServer(GameService& service, HttpSettings settings)
    : _service(service), _settings(std::move(settings)) {}

// Defined where LoopGroup and WorkerPool are complete types, which destroying the owned objects
// requires.
HttpServer::~HttpServer() = default;

std::optional<HttpResponse> HttpServer::handle(HttpRequest& req, AnswerTicket& ticket) {
    // Comes before the routing, so a draining server reports 503 here even when storage and loops
    // are well, and whatever the method.
    if (_draining && req.path == "/health") {
        HttpResponse res;
        answer(res, 503, nlohmann::json{{"status", "draining"}});
        res.close = true;
        return res;
    }
    auto res = _answer(req, ticket);
    // Reaches only answers that are ready now; one that comes later gets its close flag in
    // _answered.
    if (res && _draining) res->close = true;
    return res;
}

std::optional<HttpResponse> HttpServer::_answer(HttpRequest& req, AnswerTicket& ticket) {
    const auto started = std::chrono::steady_clock::now();
    HttpResponse res;
    Args segs = pathSegments(req.path);
    const Route* route = nullptr;
    bool apiName = false;
    if (!segs.empty()) {
        for (const Route& r : routes()) {
            // Remembered apart from the route: a known name with the wrong number of elements must
            // end as 404 and not be looked up as a file.
            apiName = apiName || r.name == segs[0];
            if (r.name == segs[0] && segs.size() == r.args + 1) route = &r;
        }
    }
    if (!apiName && _files) return _files->serve(req);
    bool wellFormed = route != nullptr;
    // "/login/" has the right number of elements but an empty user name; it is refused here,
    // before an action sees it.
    for (std::size_t i = 1; wellFormed && i < segs.size(); ++i) wellFormed = !segs[i].empty();
    if (!wellFormed) {
        answer(res, 404, failEnvelope("Not found"));
        return res;
    }
    // HEAD is accepted wherever GET is; serializeResponse leaves out the body.
    if (req.method != route->method && !(req.method == "HEAD" && std::string_view(route->method) == "GET")) {
        res.headers.emplace_back("Allow", route->method);
        answer(res, 405, failEnvelope("Method not allowed"));
        return res;
    }
    // The table's row gives this address its 404 and 405 checks, but its action is never run.
    if (route->name == "health") {
        _health(res);
        return res;
    }
    Caller caller;
    caller.bearerToken = bearerToken(req);
    caller.address = req.remoteAddress;
    if (!_settings.trustedProxies.empty()) {
        std::vector<std::string_view> forwarded;
        // The header may occur several times; all its values are passed on in the order received.
        // The views point into the request and serve only this call. With no proxies configured,
        // the address stays that of the connection.
        for (const auto& [name, value] : req.headers) {
            if (name == "x-forwarded-for") forwarded.emplace_back(value);
        }
        caller.address = _settings.trustedProxies.clientAddress(req.remoteAddress, forwarded);
    }
    Args args(segs.begin() + 1, segs.end());
    // The answer may come in the call, or later from the thread that committed its write:
    // whichever comes first, the call's return or the answer, decides how it is sent.
    struct Pending {
        // Guards the three fields below, which the calling thread and the one that replies both
        // use.
        std::mutex mutex;
        // Once true, nobody looks at `early` again and an answer must go through `later`.
        bool returned = false;
        // The body of an answer that came before the call returned, from whichever thread.
        std::optional<std::string> early;
        // Set under the same lock as `returned`, so whoever sees `returned` true finds it filled.
        LaterAnswer later;
    };
    // Shared with every copy of `reply`, as it must outlive this call. If all copies vanish
    // unanswered, the LaterAnswer inside goes with them and the request gets its 500.
    auto pending = std::make_shared<Pending>();
    const Route& r = *route;
    // The method is copied because the request may be gone when a commit answers; the row may be
    // held by reference because the table lasts as long as the process.
    auto finish = [this, &r, method = req.method, started](std::string body) {
        return _answered(std::move(body), r.writes, r.name, method, started);
    };
    auto reply = [pending, finish](std::string body) {
        std::unique_lock lock(pending->mutex);
        if (!pending->returned) {
            pending->early = std::move(body);
            return;
        }
        // `later` no longer changes once `returned` is set, so it can be used without the lock.
        // finish() then runs on the connection's loop, not on the committing thread.
        lock.unlock();
        pending->later.send([finish, body = std::move(body)]() mutable { return finish(std::move(body)); });
    };
    try {
        r.action(_service, args, parseFormBody(req.body), caller, reply);
    } catch (const std::exception& e) {
        spdlog::error("{} {}: {}", req.method, r.name, e.what());
        // Covers a form that fails to parse as well as an action that throws. `returned` is still
        // false, so the body lands in `early` and is sent below; for a writing route it counts as
        // a failed write.
        reply(serverErrorBody());
    }
    // Held to the end of the function: a reply arriving now waits until `later` is set, and so
    // cannot fall between the check of `early` and the taking of the ticket.
    std::lock_guard lock(pending->mutex);
    pending->returned = true;
    if (pending->early) return finish(std::move(*pending->early));
    pending->later = ticket.later();
    return std::nullopt;
}

const std::string& HttpServer::serverErrorBody() {
    // Kept as finished text because _answered recognises a failed write by comparing whole bodies
    // with it.
    static const std::string body = dumpJson(failEnvelope(msg::kServerError));
    return body;
}

HttpResponse HttpServer::_answered(std::string body, bool writes, std::string_view name, const std::string& method,
                                   std::chrono::steady_clock::time_point started) {
    HttpResponse res;
    // The service answers a failed storage write with its server error; a refusal (a wrong
    // password, a name taken) wrote nothing and counts for neither side.
    if (writes && body == serverErrorBody()) {
        _writes.record(false);
    } else if (writes && succeeded(body)) {
        _writes.record(true);
    }
    // A refusal is also sent with status 200; the envelope's error code tells the client the
    // outcome.
    answer(res, 200, std::move(body));
    // Checked at the time of answering, since draining may have begun while the write waited for
    // its commit.
    if (_draining) res.close = true;
    if (spdlog::should_log(spdlog::level::debug)) {
        const auto us =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started)
                .count();
        spdlog::debug("{} {} {} {}us", method, name, res.status, us);
    }
    return res;
}

// Each check runs only to fill its figures once a problem is known: the first one found, in the
// order service, writes, writer, loops, workers, becomes the reason and turns the answer into 503.
// With a request timeout of 10 seconds, a write that has waited 10000 ms is a problem and one at
// 9999 ms is not.
void HttpServer::_health(HttpResponse& res) {
    json body{{"status", "ok"}};
    std::string problem;
    try {
        _service.checkHealth();
    } catch (const std::exception& e) {
        problem = e.what();
    }
    const auto writes = _writes.recent();
    body["writes"] = {{"failed", writes.failed}, {"total", writes.total}};
    if (problem.empty() && _writes.mostlyFailing()) {
        problem = fmt::format("{} of the last {} writes failed", writes.failed, writes.total);
    }
    // A loop that keeps work waiting this long has stopped serving its connections.
    const auto bound = std::chrono::seconds(std::max(1, _settings.requestTimeoutSeconds));
    const auto writeWait = _service.writeBacklog();
    body["writer"] = {{"oldest_ms", writeWait.count()}};
    if (problem.empty() && writeWait >= bound) {
        problem = fmt::format("the oldest write has waited {} ms for its commit", writeWait.count());
    }
    json loops = json::array();
    // Loops and workers exist only after a successful bind(); until then their parts stay empty or
    // absent.
    if (_loops) {
        const auto states = _loops->states();
        for (std::size_t i = 0; i < states.size(); ++i) {
            loops.push_back(
                {{"connections", states[i].connections}, {"stalled_ms", states[i].stalled.count()}});
            if (problem.empty() && states[i].stalled >= bound) {
                problem = fmt::format("connection loop {} has kept work waiting for {} ms", i,
                                      states[i].stalled.count());
            }
        }
    }
    body["loops"] = std::move(loops);
    if (_workers) {
        const auto backlog = _workers->backlog();
        body["workers"] = {{"queued", backlog.queued}, {"oldest_ms", backlog.oldest.count()}};
        if (problem.empty() && backlog.oldest >= bound) {
            problem = fmt::format("the oldest request for a worker has waited {} ms", backlog.oldest.count());
        }
    }
    {
        // Said once when it changes, not at every poll of a load balancer.
        std::lock_guard lock(_healthLogMutex);
        // Comparing and storing under one lock keeps two loops that answer at the same time from
        // both logging the same change.
        if (problem != _lastHealthProblem) {
            if (problem.empty()) {
                spdlog::info("health: ok again");
            } else {
                spdlog::error("health: {}", problem);
            }
            _lastHealthProblem = problem;
        }
    }
    if (!problem.empty()) {
        body["status"] = "unavailable";
        body["reason"] = problem;
    }
    answer(res, problem.empty() ? 200 : 503, body);
}

// Must succeed before run(). On failure _bindError holds the reason and no loops are made, so
// run() returns false at once.
bool HttpServer::bind() {
    ListenResult listening = openListenSocket(_settings.host, _settings.port, _settings.reusePort);
    if (listening.fd < 0) {
        _bindError = listening.error;
        return false;
    }
    _port = listening.port;
    // Each connection holds a descriptor: take what the system allows, and keep the cap below it.
    rlimit files{};
    std::size_t maxConnections = static_cast<std::size_t>(std::max(1, _settings.maxConnections));
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
        // The soft limit is raised to the hard one, then read back, because the raise may fail and
        // the cap must follow the limit really in force.
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
        ::getrlimit(RLIMIT_NOFILE, &files);
        const std::size_t reserve = 128;  // storage, logs, the loop's own
        if (files.rlim_cur != RLIM_INFINITY && maxConnections + reserve > files.rlim_cur) {
            // With a limit of 1024 and 10000 connections wanted, the cap becomes 896. At 256 or
            // below, taking off the reserve would leave little or wrap below zero, so half is
            // used: 200 gives 100.
            maxConnections = files.rlim_cur > 2 * reserve ? files.rlim_cur - reserve : files.rlim_cur / 2;
            spdlog::warn("open files are limited to {}: at most {} connections", files.rlim_cur,
                         maxConnections);
        }
    }
    ConnectionLimits limits;
    limits.requestTimeout = std::chrono::seconds(std::max(1, _settings.requestTimeoutSeconds));
    limits.idleTimeout = std::chrono::seconds(std::max(0, _settings.keepAliveTimeoutSeconds));
    limits.proxyIdleTimeout = std::chrono::seconds(std::max(0, _settings.proxyKeepAliveTimeoutSeconds));
    if (!_settings.trustedProxies.empty()) {
        // The proxies are copied into the function, so it does not depend on the settings. Without
        // proxies it stays empty.
        limits.proxyPeer = [proxies = _settings.trustedProxies](std::string_view peer) { return proxies.trusts(peer); };
    }
    limits.maxConnections = maxConnections;
    limits.maxRequestsPerConnection = std::max(1, _settings.keepAliveMaxRequests);
    limits.parser.maxBodyBytes = _settings.maxBodyBytes;
    limits.parser.maxHeaderBytes = _settings.maxHeaderBytes;
    limits.parser.maxHeaders = static_cast<std::size_t>(std::max(1, _settings.maxHeaders));
    // Made before the loops, which are given a reference to the pool.
    _workers = std::make_unique<WorkerPool>(std::max(1, _settings.blockingThreads));
    _loops = std::make_unique<LoopGroup>(
        listening.fd, static_cast<std::size_t>(std::max(1, _settings.threads)), limits, *_workers,
        [this](HttpRequest& req, AnswerTicket& ticket) { return handle(req, ticket); },
        // A file of the browser game is read from disk and compressed the first time it is
        // asked for: on a worker too.
        [this](const HttpRequest& req) { return mayWaitLong(req) || (_files && !isApiPath(req.path)); });
    return true;
}

bool HttpServer::run() {
    if (!_loops) return false;
    const bool ok = _loops->run();
    // Only after the loops have ended, because they hand requests to the pool and _health reads it
    // from their threads.
    _workers.reset();  // every request has been answered: the workers are idle
    return ok;
}

void HttpServer::stop() {
    // Does nothing before a successful bind(), when there are no loops to stop.
    if (_loops) _loops->stop();
}

}  // namespace tw::server
