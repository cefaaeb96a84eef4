#pragma once
#include <httplib.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tw::test {

// A small HTTP server on 127.0.0.1 that answers as the test says, including the ways a real
// one should never answer, and records every request it got.
class ScriptedServer {
public:
    struct Seen {
        std::string path, body, authorization;
        std::string target;  // the request line's address, before any decoding
    };
    struct Reply {
        int status = 200;
        std::string body;
        double delaySeconds = 0;  // a stalled server: the answer comes this much later
    };
    using Script = std::function<Reply(const Seen&)>;

    explicit ScriptedServer(Script script);
    ~ScriptedServer();

    // "http://127.0.0.1:PORT/"
    std::string url() const;
    int port() const { return _port; }
    std::vector<Seen> seen() const;
    size_t count(const std::string& pathPrefix) const;
    void setScript(Script script);

private:
    httplib::Server _server;
    std::thread _thread;
    int _port = 0;
    mutable std::mutex _mutex;
    std::vector<Seen> _seen;
    Script _script;
    std::atomic<bool> _closing{false};
};

// An envelope as the game server writes it.
std::string envelope(int errorcode, const std::string& message, const std::string& dataJson = "{}");

}  // namespace tw::test
