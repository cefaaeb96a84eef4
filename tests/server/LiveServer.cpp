/*
 * Runs one server process for the tests and talks to it over HTTP. The storage arguments are built
 * in one place, so a started server and the seed command work on the same data; the temporary
 * directory and the PostgreSQL cluster live as long as the object, which lets a restart find its
 * data again. Form posts, and registration on top of them, end in the raw POST, which opens a new
 * client on the port the process reports. Requests need a started or attached process; a failed
 * connection comes back as status 0, not as an exception.
 */
#include "server/LiveServer.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

namespace tw::test {

bool Answer::ok() const {
    // The contains() test must come before the lookup: operator[] on a const JSON object is
    // undefined for a missing key.
    return status == 200 && body.is_object() && body.contains("errorcode") && body["errorcode"] == 1;
}

bool Answer::refused(const std::string& msg) const {
    return status == 200 && body.is_object() && body.contains("errorcode") && body["errorcode"] == 0 &&
           message() == msg;
}

std::string Answer::message() const {
    // A body that was not JSON is no object either, so it ends here with an empty message instead
    // of a type error.
    if (!body.is_object() || !body.contains("message") || !body["message"].is_string()) return {};
    return body["message"].get<std::string>();
}

std::string urlEncode(const std::string& s) {
    std::string out;
    // Read as unsigned, a byte above 0x7F formats as two hex digits and not as a negative number:
    // "ü" becomes %C3%BC. A space becomes %20, not '+'.
    for (unsigned char c : s) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += fmt::format("%{:02X}", c);
        }
    }
    return out;
}

std::string replayOf(int pairs, int rubies) {
    // Samples are time, pairs so far, rubies. replayOf(2) gives
    // "0.0,0,15|1.5,1,15|3.0,2,15|4.0,END,END"; times are counted in whole tenths, so no rounding
    // creeps in.
    std::string out = fmt::format("0.0,0,{}", rubies);
    for (int i = 1; i <= pairs; ++i)
        out += fmt::format("|{}.{},{},{}", (i * 15) / 10, (i * 15) % 10, i, rubies);
    const int end = pairs * 15 + 10;
    out += fmt::format("|{}.{},END,END", end / 10, end % 10);
    return out;
}

LiveServer::LiveServer(std::string storage) : _storage(std::move(storage)) {
    // A server that refuses a body may close while the client still writes it.
    std::signal(SIGPIPE, SIG_IGN);
    // mkdtemp writes the final name into this array, so it cannot be a string literal. If it
    // fails, _dataDir stays empty.
    char name[] = "/tmp/twinline-server-test-XXXXXX";
    if (mkdtemp(name) != nullptr) _dataDir = name;
}

LiveServer::~LiveServer() {
    // The server goes first, while its database and files still exist. The error_code overload
    // keeps a failed removal from throwing out of the destructor.
    _process.stop();
    _pg.reset();
    std::error_code ec;
    if (!_dataDir.empty()) std::filesystem::remove_all(_dataDir, ec);
}

std::vector<std::string> LiveServer::_args() const {
    std::vector<std::string> args{"--storage", _storage, "--threads", "16", "--rank-refresh-ms", "0"};
    if (_storage == "postgres") {
        // Needs _pg, which start() creates; on postgres, seed() therefore comes after a first
        // start().
        args.insert(args.end(), {"--pg", _pg->conninfo(), "--pg-pool", "8"});
    } else {
        args.insert(args.end(), {"--data-dir", _dataDir});
    }
    return args;
}

std::string LiveServer::start(const std::vector<std::string>& extraArgs) {
    if (_storage == "postgres" && !_pg) {
        // Made on the first start only, so a restart meets the same database.
        _pg = PgCluster::start(_skip);
        if (!_pg) return _skip;
    }
    auto args = _args();
    // Every test account comes from 127.0.0.1; only the tests of the limit itself set it.
    if (std::find(extraArgs.begin(), extraArgs.end(), "--register-limit") == extraArgs.end()) {
        args.insert(args.end(), {"--register-limit", "100000"});
    }
    // Battles of made-up replays (no moves, faster than real time) test the other checks; the tests
    // of verified battles ask for them.
    if (std::find(extraArgs.begin(), extraArgs.end(), "--verified-battles") == extraArgs.end()) {
        args.push_back("--no-verified-battles");
    }
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    if (!_process.start(args)) return "the server did not start:\n" + _process.stderrText();
    return {};
}

int LiveServer::seed(int bots, uint64_t randomSeed) {
    std::vector<std::string> argv{ServerProcess::executable()};
    auto args = _args();
    argv.insert(argv.end(), args.begin(), args.end());
    argv.insert(argv.end(), {"seed", "--bots", std::to_string(bots), "--seed", std::to_string(randomSeed)});
    return runCommand(argv, _dataDir + "/seed.log");
}

std::string LiveServer::restart(const std::vector<std::string>& extraArgs) {
    // Extra arguments of the earlier start are not remembered; pass them again if they still
    // matter.
    _process.stop();
    return start(extraArgs);
}

Answer LiveServer::postRaw(const std::string& path, const std::string& body, const std::string& token,
                           const std::string& contentType) const {
    httplib::Client cli("127.0.0.1", _process.port());
    cli.set_read_timeout(30);
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    auto res = cli.Post(path, headers, body, contentType);
    Answer a;
    if (!res) return a;
    a.status = res->status;
    a.text = res->body;
    // With exceptions off, text that is not JSON gives a discarded value, and ok() is then false.
    a.body = nlohmann::json::parse(res->body, nullptr, false);
    return a;
}

Answer LiveServer::post(const std::string& path, const FormFields& form, const std::string& token) const {
    std::string body;
    for (const auto& [k, v] : form) {
        if (!body.empty()) body += '&';
        body += urlEncode(k) + "=" + urlEncode(v);
    }
    return postRaw(path, body, token);
}

Answer LiveServer::request(const std::string& method, const std::string& path) const {
    httplib::Client cli("127.0.0.1", _process.port());
    httplib::Request req;
    req.method = method;
    req.path = path;
    if (method != "GET" && method != "HEAD" && method != "OPTIONS") req.body = "a=b";
    auto res = cli.send(req);
    Answer a;
    if (!res) return a;
    a.status = res->status;
    a.text = res->body;
    a.body = nlohmann::json::parse(res->body, nullptr, false);
    return a;
}

Account LiveServer::registerUser(const std::string& name, const std::string& password,
                                 const std::string& userId) const {
    Answer a = post("/register/1", {{"username", name},
                                    {"user_pass", password},
                                    {"user_email", name + "@example.com"},
                                    {"user_id", userId},
                                    {"account_type", "0"},
                                    {"platform", "android"}});
    Account acc;
    acc.username = name;
    acc.password = password;
    // After a refusal userId and token stay empty, which is how callers notice it.
    if (a.ok()) {
        acc.userId = a.data().value("user_id", "");
        acc.token = a.data().value("token", "");
    }
    return acc;
}

}  // namespace tw::test
