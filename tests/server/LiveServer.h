#pragma once
#include <httplib.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/PgCluster.h"
#include "server/ServerProcess.h"

namespace tw::test {

using FormFields = std::vector<std::pair<std::string, std::string>>;

// An HTTP answer of the server, its body read as JSON where it is JSON.
struct Answer {
    int status = 0;  // 0: no answer at all (connection failed)
    std::string text;
    nlohmann::json body;

    // The envelope says success ("errorcode" 1).
    bool ok() const;
    // The envelope says failure ("errorcode" 0) with this message.
    bool refused(const std::string& message) const;
    std::string message() const;
    const nlohmann::json& data() const { return body.at("data"); }
};

struct Account {
    std::string userId;
    std::string username;
    std::string password;
    std::string token;
};

// A twinline-server process on one storage ("sqlite" or "postgres"), with its data directory or
// private PostgreSQL cluster, restartable on the same data.
class LiveServer {
public:
    explicit LiveServer(std::string storage);
    ~LiveServer();

    // Empty when it runs; else why not. For postgres, skipReason() is set when PostgreSQL
    // cannot run on this machine at all.
    std::string start(const std::vector<std::string>& extraArgs = {});
    std::string restart(const std::vector<std::string>& extraArgs = {});
    // Runs `twinline-server seed --bots N` on the same storage (the server need not run).
    int seed(int bots, uint64_t randomSeed);
    const std::string& skipReason() const { return _skip; }
    ServerProcess& process() { return _process; }
    // A server (or a balancer in front of servers) that something else runs, on this port.
    static std::unique_ptr<LiveServer> attached(int port) {
        auto s = std::make_unique<LiveServer>("postgres");
        s->_process.attach(port);
        return s;
    }
    const std::string& dataDir() const { return _dataDir; }
    std::string storage() const { return _storage; }
    std::string pgConninfo() const { return _pg ? _pg->conninfo() : std::string(); }

    // A form POST (fields URL-encoded by us, byte for byte), with a bearer token when given.
    Answer post(const std::string& path, const FormFields& form, const std::string& token = "") const;
    // A POST of a raw body.
    Answer postRaw(const std::string& path, const std::string& body, const std::string& token = "",
                   const std::string& contentType = "application/x-www-form-urlencoded") const;
    Answer request(const std::string& method, const std::string& path) const;

    // Registers name (e-mail name@example.com) and returns the account with its token.
    Account registerUser(const std::string& name, const std::string& password = "secret-pass",
                         const std::string& userId = "") const;

private:
    std::vector<std::string> _args() const;

    std::string _storage;
    std::string _dataDir;
    std::unique_ptr<PgCluster> _pg;
    std::string _skip;
    ServerProcess _process;
};

std::string urlEncode(const std::string& s);
// A replay of `pairs` removed pairs, one every 1.5 s, with 15 rubies.
std::string replayOf(int pairs, int rubies = 15);

}  // namespace tw::test
