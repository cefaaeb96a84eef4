#pragma once
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace tw {

// A real HTTP server on 127.0.0.1 and a free port, run on its own thread for one test.
// Handlers are registered on `server` before start().
class LocalHttpServer {
public:
    httplib::Server server;

    LocalHttpServer() {
        server.new_task_queue = [] { return new httplib::ThreadPool(24); };
        server.set_tcp_nodelay(true);
        server.set_keep_alive_max_count(1000);
        // No idle keep-alive: stop() would wait out its timeout after every test. A test of
        // connection reuse sets a longer one.
        server.set_keep_alive_timeout(0);
    }
    ~LocalHttpServer() { stop(); }

    // Binds and waits until the server accepts; returns its base address ("http://127.0.0.1:N").
    std::string start() {
        _port = server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return base();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(_port); }
    int port() const { return _port; }
    void stop() {
        released = true;
        if (_thread.joinable()) {
            server.stop();
            _thread.join();
        }
    }

    // Handlers that stall wait on this; stop() sets it so the server can wind down.
    std::atomic<bool> released{false};

private:
    int _port = 0;
    std::thread _thread;
};

}  // namespace tw
