#pragma once
#include <cstddef>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace tw::server {

class GameService;

struct HttpSettings {
    std::string host = "127.0.0.1";
    int port = 8088;   // 0: any free port
    int threads = 64;  // one per keep-alive connection that is served at once
    std::size_t maxBodyBytes = 1024 * 1024;
    int keepAliveTimeoutSeconds = 2;
    int keepAliveMaxRequests = 1000;
    // Behind a load balancer: take the client's address from the last X-Forwarded-For entry.
    bool trustForwardedFor = false;
};

// The game's addresses over cpp-httplib: POST form bodies in, JSON envelopes out; 404 for an
// unknown address, 405 for another method, 413 for a body over the limit.
class HttpServer {
public:
    HttpServer(GameService& service, HttpSettings settings);
    ~HttpServer();

    // Binds the address; false when it cannot. port() then holds the bound port.
    bool bind();
    int port() const { return _port; }
    // Serves until stop(); requests in flight are finished first.
    bool run();
    void stop();

private:
    void _routes();

    GameService& _service;
    HttpSettings _settings;
    std::unique_ptr<httplib::Server> _server;
    int _port = 0;
    int _listenSocket = -1;
};

}  // namespace tw::server
