// HTTP benchmarks: what a frame costs the main thread while requests are in flight, and
// while answers are handed to their callbacks. The server is a socket that accepts nothing,
// so requests stay in flight for the whole run.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "platform/net/CurlHttp.h"
#include "platform/resources/FileAssetSource.h"

namespace {

using namespace tw;

std::string benchScenes() { return std::string(TWINLINE_ASSET_DIR) + "/../tests/net/scenes"; }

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
        ::listen(fd, 512);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~SilentServer() { ::close(fd); }
};

struct World {
    NullRenderer renderer;
    RecordingAudio audio;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<CurlHttp> http;
    World() {
        EngineConfig cfg;
        cfg.scenes = std::make_shared<FileAssetSource>(benchScenes());
        engine = std::make_unique<Engine>(cfg, renderer, audio);
        std::string error;
        engine->loadSceneNow("Lobby", error);
        http = std::make_unique<CurlHttp>(engine->tasks());
    }
    ~World() { http->shutdown(); }
};

// One frame of an empty scene with `range(0)` requests in flight (0: the baseline).
void BM_FrameWithRequestsInFlight(benchmark::State& state) {
    SilentServer server;
    World w;
    for (int i = 0; i < state.range(0); ++i) {
        HttpRequest r;
        r.method = HttpMethod::Post;
        r.url = "http://127.0.0.1:" + std::to_string(server.port) + "/savedata/u1";
        r.body = "total_ruby=10&user_exp=5";
        r.timeoutSeconds = 600;
        w.http->send(std::move(r), [](const HttpResponse&) {});
    }
    for (auto _ : state) w.engine->step(1.0f / 60);
    state.counters["in_flight"] = double(w.http->inFlight());
}
BENCHMARK(BM_FrameWithRequestsInFlight)->Arg(0)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);

// One frame that hands one answer (an unsupported address, answered at once) to its callback.
void BM_FrameDeliveringOneAnswer(benchmark::State& state) {
    World w;
    int answers = 0;
    for (auto _ : state) {
        state.PauseTiming();
        HttpRequest r;
        r.url = "ftp://127.0.0.1/";
        w.http->send(std::move(r), [&](const HttpResponse&) { ++answers; });
        state.ResumeTiming();
        w.engine->step(1.0f / 60);
    }
    benchmark::DoNotOptimize(answers);
}
BENCHMARK(BM_FrameDeliveringOneAnswer)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
