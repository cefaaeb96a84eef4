#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "http/EventLoop.h"
#include "http/FileSource.h"
#include "http/HttpMessage.h"
#include "http/TrustedProxies.h"
#include "http/WriteOutcomes.h"

namespace tw::server {

class GameService;
class LoopGroup;
class WorkerPool;

struct HttpSettings {
    std::string host = "127.0.0.1";
    int port = 8088;          // 0: any free port
    int threads = 8;          // connection loops; each runs its requests (they may wait on storage)
    int blockingThreads = 8;  // workers for requests that may wait long (password hashes)
    std::size_t maxBodyBytes = 1024 * 1024;
    int keepAliveTimeoutSeconds = 2;
    // For connections from a trusted proxy: longer than proxies keep idle upstream connections
    // (nginx 60 s, HAProxy a few seconds), so that the proxy always closes them first.
    int proxyKeepAliveTimeoutSeconds = 75;
    int keepAliveMaxRequests = 1000;
    int requestTimeoutSeconds = 10;  // for a whole request to arrive, and for its answer to leave
    int maxConnections = 10'000;
    std::size_t maxHeaderBytes = 16 * 1024;
    int maxHeaders = 100;
    bool reusePort = false;  // share the port with other processes that ask for it too
    // Behind a load balancer: connections from these may name the client in X-Forwarded-For.
    TrustedProxies trustedProxies;
};

// The game's addresses: POST form bodies in, JSON envelopes out; 404 for an unknown address,
// 405 for another method, 413 for a body over the limit, 400 for a request that is not well framed.
class HttpServer {
public:
    HttpServer(GameService& service, HttpSettings settings);
    ~HttpServer();

    // Binds the address; false when it cannot, with bindError() saying why. port() then holds
    // the bound port.
    bool bind();
    int port() const { return _port; }
    const std::string& bindError() const { return _bindError; }
    // Serves until stop(); requests in flight are finished first.
    bool run();
    void stop();
    // Before a stop: /health answers 503 "draining" so that balancers send nothing new, and
    // every answer closes its connection, so that none is left idle for a balancer to reuse.
    void drain() { _draining = true; }

    // Serves these files at every address outside the API's (the API's names always win).
    void serveFiles(std::shared_ptr<FileSource> files) { _files = std::move(files); }

    // One request, as a loop or a worker runs it: its answer, or none when a write answers it
    // later through the ticket.
    std::optional<HttpResponse> handle(HttpRequest& req, AnswerTicket& ticket);

private:
    std::optional<HttpResponse> _answer(HttpRequest& req, AnswerTicket& ticket);
    HttpResponse _answered(std::string body, bool writes, std::string_view name, const std::string& method,
                           std::chrono::steady_clock::time_point started);
    static const std::string& serverErrorBody();
    // 200 while storage answers, most writes succeed and no loop or worker queue keeps work
    // waiting past the request timeout; else 503 with the reason.
    void _health(HttpResponse& res);

    GameService& _service;
    HttpSettings _settings;
    std::unique_ptr<WorkerPool> _workers;
    std::unique_ptr<LoopGroup> _loops;
    std::shared_ptr<FileSource> _files;
    WriteOutcomes _writes;
    std::mutex _healthLogMutex;
    std::string _lastHealthProblem;
    int _port = 0;
    std::string _bindError;
    std::atomic<bool> _draining{false};
};

}  // namespace tw::server
