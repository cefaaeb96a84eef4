#pragma once
#include <httplib.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tw::test {

// An HTTP server on 127.0.0.1 that keeps every request but the account's saves and answers each
// with `answer`.
class CaptureServer {
public:
    struct Request {
        std::string path, body, authorization;
    };
    explicit CaptureServer(std::string answer) : _answer(std::move(answer)) {
        _server.set_tcp_nodelay(true);
        // The game's client keeps its connection: with httplib's 5 s default, stop() would wait
        // that long for it after every test.
        _server.set_keep_alive_timeout(0);
        // The account's silent progress saves (they follow any change of progress) are not
        // what these tests look at: answered, not kept.
        _server.Post(R"(/savedata/.*)", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"errorcode":1,"message":"","data":{}})", "application/json");
        });
        _server.Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard<std::mutex> lock(_mutex);
                _requests.push_back({req.target, req.body, req.get_header_value("Authorization")});
            }
            res.set_content(_answer, "application/json");
        });
        _port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
        while (!_server.is_running()) std::this_thread::yield();
    }
    ~CaptureServer() {
        _server.stop();
        _thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/"; }
    std::vector<Request> requests() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _requests;
    }

private:
    std::string _answer;
    httplib::Server _server;
    int _port = 0;
    std::thread _thread;
    std::mutex _mutex;
    std::vector<Request> _requests;
};

}  // namespace tw::test
