// Account client benchmarks: what a frame costs the main thread while an account request is
// in flight (the target: no more than 0.1 ms over a frame with none), and what taking a user
// answer costs. The server is a socket that accepts nothing, so the request stays in flight.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "account/AccountManager.h"
#include "engine/Engine.h"
#include "engine/MemoryStore.h"
#include "engine/Node.h"
#include "engine/Persistent.h"
#include "engine/Services.h"
#include "platform/net/CurlHttp.h"
#include "platform/resources/FileAssetSource.h"

namespace {

using namespace tw;

// A listening socket on 127.0.0.1 that never answers: connections wait in its backlog.
struct SilentServer {
    int fd = -1;
    int port = 0;
    SilentServer() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, 64);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~SilentServer() { ::close(fd); }
};

// An engine whose scene holds the account client, over the real HTTP client.
struct World {
    NullRenderer renderer;
    RecordingAudio audio;
    MemoryStore store;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<CurlHttp> http;
    AccountManager* am = nullptr;
    explicit World(const std::string& apiURL) {
        EngineConfig cfg;
        cfg.scenes = std::make_shared<FileAssetSource>(std::string(TWINLINE_ASSET_DIR) + "/../tests/net/scenes");
        engine = std::make_unique<Engine>(cfg, renderer, audio);
        std::string error;
        engine->loadSceneNow("Lobby", error);
        http = std::make_unique<CurlHttp>(engine->tasks());
        Services::store = &store;
        Services::http = http.get();
        AccountManager::useServer(apiURL);
        am = engine->scene().createNode("AccountManager", NodeKind::Empty)->addController<AccountManager>();
        engine->step(1.0f / 60);  // started
    }
    ~World() {
        http->shutdown();
        engine.reset();
        Persistent::clear();
        Services::http = nullptr;
        Services::store = nullptr;
        AccountManager::clearServerOverride();
    }
};

// One frame with the account client idle (0) or with a login in flight (1).
void BM_FrameWithAccountRequest(benchmark::State& state) {
    SilentServer server;
    World w("http://127.0.0.1:" + std::to_string(server.port) + "/");
    w.am->requestTimeoutSeconds = 600;
    if (state.range(0) > 0) w.am->login("player", "secret-pass");
    for (auto _ : state) w.engine->step(1.0f / 60);
    state.counters["in_flight"] = double(w.am->requestsInFlight());
    state.counters["busy"] = w.am->_isSendingData ? 1 : 0;
}
BENCHMARK(BM_FrameWithAccountRequest)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Taking a login answer: stored, parsed into the user record and the identity keys.
void BM_TakeUserAnswer(benchmark::State& state) {
    World w("");
    const std::string body =
        R"({"errorcode":1,"message":"","data":{"user_id":"r1766571234dev42","username":"player one",)"
        R"("user_email":"p@example.com","account_type":"0","avatar_url":"7","user_exp":1234,)"
        R"("user_data":{"total_ruby":420},"token":"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQ"}})";
    const nlohmann::json parsed = nlohmann::json::parse(body);
    for (auto _ : state) w.am->_updateStringToUserData(body, parsed);
}
BENCHMARK(BM_TakeUserAnswer)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
