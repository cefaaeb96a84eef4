// The server's request handling below HTTP: an address and a form body, answered by the game
// service over SQLite in a private folder. Input: the path on the first line, the bearer token on
// the second ("*" stands for a signed-in player's real token), the form body after it.
#include <spdlog/spdlog.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzTempDir.h"
#include "protocol/Wire.h"
#include "service/Crypto.h"
#include "service/GameService.h"
#include "storage/SqliteStorage.h"

namespace {

using namespace tw::server;

// The order of the members matters, as they are destroyed from last to first: the service goes
// before the storage it was given, and the storage before the folder its database file lies in.
struct World {
    FuzzTempDir dir;
    std::unique_ptr<SqliteStorage> storage;
    std::unique_ptr<GameService> service;
    std::string token;
};

// Built on first use and kept until the process exits, so what one input stores is still there for
// the next.
World& world() {
    static World w;
    return w;
}

// Splits at each slash and keeps empty pieces: "/getrecord/1/2" gives "getrecord", "1", "2", and
// "/login/" gives "login" and "". A path without a leading slash gives nothing, which dispatch
// ignores.
std::vector<std::string> segments(std::string_view path) {
    std::vector<std::string> out;
    if (path.empty() || path[0] != '/') return out;
    path.remove_prefix(1);
    for (;;) {
        auto slash = path.find('/');
        // When no slash is left, substr(0, npos) takes the whole rest, so the last piece is added
        // before the loop ends.
        out.emplace_back(path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return out;
}

// The same addresses and argument counts the HTTP layer routes.
void dispatch(GameService& s, const std::vector<std::string>& p, const Form& f, const Caller& c) {
    if (p.empty()) return;
    const std::string& name = p[0];
    // Starts after the name: an empty argument drops the request, while an empty name simply
    // matches no address below.
    for (std::size_t i = 1; i < p.size(); ++i)
        if (p[i].empty()) return;
    // args leaves out the name itself, so is("getrecord", 2) needs three pieces.
    auto is = [&](const char* n, std::size_t args) { return name == n && p.size() == args + 1; };
    if (is("login", 1)) {
        // The answer is also written out as text, so that values taken from the input pass through
        // dumpJson too.
        [[maybe_unused]] auto a = dumpJson(s.login(p[1], f, c));
    } else if (is("register", 1)) {
        [[maybe_unused]] auto a = dumpJson(s.registerUser(p[1], f, c));
    } else if (is("savedata", 1)) {
        [[maybe_unused]] auto a = dumpJson(s.saveData(p[1], f, c));
    } else if (is("getuserdata", 1)) {
        [[maybe_unused]] auto a = dumpJson(s.getUserData(p[1], f, c));
    } else if (is("getrecord", 2)) {
        [[maybe_unused]] auto a = dumpJson(s.getRecord(p[1], p[2], f, c));
    } else if (is("getweeklycups", 2)) {
        [[maybe_unused]] auto a = s.getWeeklyCups(p[1], p[2], f, c);
    } else if (is("getweekly_battle_result", 2)) {
        [[maybe_unused]] auto a = dumpJson(s.getWeeklyBattleResult(p[1], p[2], f, c));
    } else if (is("saverecord", 1)) {
        [[maybe_unused]] auto a = dumpJson(s.saveRecord(p[1], f, c));
    } else if (is("health", 0)) {
        s.checkHealth();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    spdlog::set_level(spdlog::level::off);
    // Comes before the registration below, which handles a password and makes a token.
    if (!crypto::init()) std::abort();
    World& w = world();
    w.storage = std::make_unique<SqliteStorage>((w.dir.path() / "twinline.db").string(), 4);
    ServiceSettings settings;
    settings.hashConcurrency = 1;
    w.service = std::make_unique<GameService>(*w.storage, settings);
    Form form{{"username", "fuzzer"},
              {"user_pass", "secret123"},
              {"user_email", "fuzzer@example.com"},
              {"user_id", "fuzzer"}};
    // Registers through the service itself, so the token kept for "*" is one it issued.
    auto answer = w.service->registerUser("1", form, Caller{"", "127.0.0.1"});
    // A missing errorcode reads as 0 and aborts as well; the token is read only after a
    // registration that gave 1.
    if (answer.value("errorcode", 0) != 1) std::abort();
    w.token = answer["data"]["token"].get<std::string>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    // Takes one line off the front of in. Without a newline it takes all that is left, so the
    // input "/health" gives that path, an empty token and an empty form.
    auto line = [&in]() {
        auto nl = in.find('\n');
        std::string_view l = in.substr(0, nl);
        in.remove_prefix(nl == std::string_view::npos ? in.size() : nl + 1);
        return l;
    };
    // The path must be read before the token, as each call consumes its line; what then remains in
    // in is the form body.
    std::string_view path = line();
    std::string_view token = line();
    World& w = world();
    Caller caller{token == "*" ? w.token : std::string(token), "127.0.0.1"};
    dispatch(*w.service, segments(path), parseFormBody(in), caller);
    return 0;
}
