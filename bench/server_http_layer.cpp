// The game server's connection layer alone (event loop, framing, worker pool) answering a fixed
// JSON: what the layer costs per request, without the game's handling and storage.
//   server_http_layer PORT [WORKERS]
#include <cstdio>
#include <cstdlib>

#include "http/EventLoop.h"
#include "http/ListenSocket.h"
#include "http/WorkerPool.h"

using namespace tw::server;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PORT [WORKERS]\n", argv[0]);
        return 2;
    }
    ListenResult listening = openListenSocket("127.0.0.1", std::atoi(argv[1]), false);
    if (listening.fd < 0) {
        std::fprintf(stderr, "cannot listen: %s\n", listening.error.c_str());
        return 1;
    }
    WorkerPool workers(argc > 2 ? std::atoi(argv[2]) : 4);
    EventLoop loop(listening.fd, ConnectionLimits{}, workers, [](HttpRequest&) {
        HttpResponse res;
        res.body = R"({"status":"ok"})";
        return res;
    });
    std::printf("listening on 127.0.0.1:%d\n", listening.port);
    std::fflush(stdout);
    return loop.run() ? 0 : 1;
}
