#include "http/HttpServer.h"

#include <httplib.h>
#include <spdlog/spdlog.h>
#include <sys/socket.h>

#include <chrono>
#include <functional>
#include <string_view>
#include <vector>

#include "http/OneSendServer.h"
#include "protocol/Wire.h"
#include "protocol/Messages.h"
#include "service/GameService.h"

namespace tw::server {

namespace {

using nlohmann::json;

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

std::string bearerToken(const httplib::Request& req) {
    std::string h = req.get_header_value("Authorization");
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

void answer(httplib::Response& res, int status, std::string body) {
    res.status = status;
    res.set_content(std::move(body), "application/json; charset=utf-8");
}

void answer(httplib::Response& res, int status, const json& body) { answer(res, status, dumpJson(body)); }

using Args = std::vector<std::string>;
using Action = std::function<std::string(GameService&, const Args&, const Form&, const Caller&)>;

struct Route {
    std::string_view name;
    std::size_t args;  // path elements after the name
    const char* method;
    Action action;
};

const std::vector<Route>& routes() {
    static const std::vector<Route> table = {
        {"login", 1, "POST",
         [](GameService& s, const Args& a, const Form& f, const Caller& c) {
             return dumpJson(s.login(a[0], f, c));
         }},
        {"register", 1, "POST",
         [](GameService& s, const Args& a, const Form& f, const Caller& c) {
             return dumpJson(s.registerUser(a[0], f, c));
         }},
        {"savedata", 1, "POST",
         [](GameService& s, const Args& a, const Form& f, const Caller& c) {
             return dumpJson(s.saveData(a[0], f, c));
         }},
        {"getuserdata", 1, "POST",
         [](GameService& s, const Args& a, const Form& f, const Caller& c) {
             return dumpJson(s.getUserData(a[0], f, c));
         }},
        {"getrecord", 2, "POST",
         [](GameService& s, const Args& a, const Form& f, const Caller& c) {
             return dumpJson(s.getRecord(a[0], a[1], f, c));
         }},
        {"getweeklycups", 2, "POST",
         [](GameService& s, const Args& a, const Form& f, const Caller& c) {
             return s.getWeeklyCups(a[0], a[1], f, c);
         }},
        {"getweekly_battle_result", 2, "POST",
         [](GameService& s, const Args& a, const Form& f, const Caller& c) {
             return dumpJson(s.getWeeklyBattleResult(a[0], a[1], f, c));
         }},
        {"saverecord", 1, "POST",
         [](GameService& s, const Args& a, const Form& f, const Caller& c) {
             return dumpJson(s.saveRecord(a[0], f, c));
         }},
        {"health", 0, "GET",
         [](GameService& s, const Args&, const Form&, const Caller&) {
             s.checkHealth();
             return std::string(R"({"status":"ok"})");
         }},
    };
    return table;
}

}  // namespace

HttpServer::HttpServer(GameService& service, HttpSettings settings)
    : _service(service), _settings(std::move(settings)), _server(std::make_unique<OneSendServer>()) {
    const int threads = std::max(1, _settings.threads);
    _server->new_task_queue = [threads] {
        return new httplib::ThreadPool(static_cast<std::size_t>(threads));
    };
    _server->set_tcp_nodelay(true);
    _server->set_payload_max_length(_settings.maxBodyBytes);
    _server->set_keep_alive_timeout(_settings.keepAliveTimeoutSeconds);
    _server->set_keep_alive_max_count(static_cast<std::size_t>(std::max(1, _settings.keepAliveMaxRequests)));
    _server->set_socket_options([this](socket_t sock) {
        httplib::default_socket_options(sock);
        _listenSocket = sock;
    });
    _server->set_read_timeout(10);
    _server->set_write_timeout(10);
    _routes();
}

HttpServer::~HttpServer() = default;

void HttpServer::_routes() {
    auto dispatch = [this](const httplib::Request& req, httplib::Response& res, const std::string& body) {
        const auto started = std::chrono::steady_clock::now();
        Args segs = pathSegments(req.path);
        const Route* route = nullptr;
        if (!segs.empty()) {
            for (const Route& r : routes()) {
                if (r.name == segs[0] && segs.size() == r.args + 1) route = &r;
            }
        }
        bool wellFormed = route != nullptr;
        for (std::size_t i = 1; wellFormed && i < segs.size(); ++i) wellFormed = !segs[i].empty();
        if (!wellFormed) {
            answer(res, 404, failEnvelope("Not found"));
        } else if (req.method != route->method &&
                   !(req.method == "HEAD" && std::string_view(route->method) == "GET")) {
            res.set_header("Allow", route->method);
            answer(res, 405, failEnvelope("Method not allowed"));
        } else {
            Caller caller;
            caller.bearerToken = bearerToken(req);
            caller.address = req.remote_addr;
            if (_settings.trustForwardedFor && req.has_header("X-Forwarded-For")) {
                std::string xff = req.get_header_value("X-Forwarded-For");
                auto comma = xff.rfind(',');
                std::string last = comma == std::string::npos ? xff : xff.substr(comma + 1);
                auto first = last.find_first_not_of(' ');
                if (first != std::string::npos) caller.address = last.substr(first);
            }
            Args args(segs.begin() + 1, segs.end());
            try {
                answer(res, 200, route->action(_service, args, parseFormBody(body), caller));
            } catch (const std::exception& e) {
                spdlog::error("{} {}: {}", req.method, route->name, e.what());
                answer(res, route->name == "health" ? 503 : 200, failEnvelope(msg::kServerError));
            }
        }
        if (spdlog::should_log(spdlog::level::debug)) {
            const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::steady_clock::now() - started)
                                .count();
            spdlog::debug("{} {} {} {}us", req.method, segs.empty() ? "" : segs[0], res.status, us);
        }
    };
    // Bodies are read here, not by httplib: its own form parsing refuses forms over 8 KiB.
    const std::size_t maxBody = _settings.maxBodyBytes;
    auto withBody = [dispatch, maxBody](const httplib::Request& req, httplib::Response& res,
                                        const httplib::ContentReader& reader) {
        std::string body;
        const std::string length = req.get_header_value("Content-Length");
        const uint64_t announced =
            length.empty() ? 0 : (length.size() > 18 ? UINT64_MAX : std::stoull(length));
        bool tooLarge = announced > maxBody;
        if (!tooLarge) {
            reader([&](const char* data, std::size_t len) {
                tooLarge = body.size() + len > maxBody;
                if (!tooLarge) body.append(data, len);
                return !tooLarge;
            });
        } else if (announced <= 8 * static_cast<uint64_t>(maxBody)) {
            // Read past a body not much too large, so that the client is there for the answer.
            reader([](const char*, std::size_t) { return true; });
        }
        if (tooLarge) {
            res.set_header("Connection", "close");  // the rest of the body is never read
            answer(res, 413, failEnvelope("Request too large"));
            return;
        }
        dispatch(req, res, body);
    };
    auto withoutBody = [dispatch](const httplib::Request& req, httplib::Response& res) {
        dispatch(req, res, {});
    };
    _server->Get(".*", withoutBody);
    _server->Options(".*", withoutBody);
    _server->Post(".*", withBody);
    _server->Put(".*", withBody);
    _server->Patch(".*", withBody);
    _server->Delete(".*", withBody);
    _server->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        answer(res, 500, failEnvelope(msg::kServerError));
    });
}

bool HttpServer::bind() {
    if (_settings.port == 0) {
        _port = _server->bind_to_any_port(_settings.host);
    } else if (_server->bind_to_port(_settings.host, _settings.port)) {
        _port = _settings.port;
    }
    if (_port <= 0) return false;
    // httplib listens with a backlog of 5: a burst of new connections would wait for SYN
    // retransmits. Listening again on the bound socket raises it.
    if (_listenSocket >= 0) ::listen(_listenSocket, SOMAXCONN);
    return true;
}

bool HttpServer::run() { return _server->listen_after_bind(); }

void HttpServer::stop() { _server->stop(); }

}  // namespace tw::server
