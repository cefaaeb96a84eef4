/*
 * Runs an in-process HTTP server whose replies to POST requests come from a function the test
 * supplies. The constructor returns once the server is running; from then on pool threads record
 * each request and run the script, while the test reads the record or swaps the script. One mutex
 * guards both.
 */
#include "account/ScriptedServer.h"

#include <chrono>
#include <nlohmann/json.hpp>

namespace tw::test {

ScriptedServer::ScriptedServer(Script script) : _script(std::move(script)) {
    _server.set_tcp_nodelay(true);
    _server.new_task_queue = [] { return new httplib::ThreadPool(8); };
    // No idle keep-alive: stop() would wait out its timeout (5 s by default) after every test.
    _server.set_keep_alive_timeout(0);
    _server.Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
        Seen s{req.path, req.body, req.get_header_value("Authorization"), req.target};
        Script script;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _seen.push_back(s);
            // Copied so that it runs outside the lock: a slow script holds up neither seen() nor
            // setScript(), and a swap affects only later requests.
            script = _script;
        }
        Reply r = script ? script(s) : Reply{404, "", 0};
        // A stall that ends early when the test is over.
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(r.delaySeconds);
        while (!_closing && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        res.status = r.status;
        res.set_content(r.body, "application/json");
    });
    // Binding before the thread starts fixes the port, so url() is right once the constructor
    // returns.
    _port = _server.bind_to_any_port("127.0.0.1");
    _thread = std::thread([this] { _server.listen_after_bind(); });
    while (!_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ScriptedServer::~ScriptedServer() {
    // Set before the join, which waits for handlers still in a stall.
    _closing = true;
    _server.stop();
    if (_thread.joinable()) _thread.join();
}

std::string ScriptedServer::url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/"; }

std::vector<ScriptedServer::Seen> ScriptedServer::seen() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _seen;
}

size_t ScriptedServer::count(const std::string& pathPrefix) const {
    std::lock_guard<std::mutex> lock(_mutex);
    size_t n = 0;
    for (const auto& s : _seen)
        if (s.path.rfind(pathPrefix, 0) == 0) ++n;
    return n;
}

void ScriptedServer::setScript(Script script) {
    std::lock_guard<std::mutex> lock(_mutex);
    _script = std::move(script);
}

// The message is quoted and escaped, but dataJson goes in as raw JSON: envelope(0, "ok") gives
// {"errorcode":0,"message":"ok","data":{}}.
std::string envelope(int errorcode, const std::string& message, const std::string& dataJson) {
    return "{\"errorcode\":" + std::to_string(errorcode) + ",\"message\":" + nlohmann::json(message).dump() +
           ",\"data\":" + dataJson + "}";
}

}  // namespace tw::test
