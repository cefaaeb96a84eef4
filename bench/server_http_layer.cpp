// The game server's connection layer alone (event loops, framing) answering a fixed JSON: what
// the layer costs per request, without the game's handling and storage.
//   server_http_layer PORT [LOOPS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "http/ListenSocket.h"
#include "http/LoopGroup.h"
#include "http/WorkerPool.h"

using namespace tw::server;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PORT [LOOPS]\n", argv[0]);
        return 2;
    }
    ListenResult listening = openListenSocket("127.0.0.1", std::atoi(argv[1]), false);
    if (listening.fd < 0) {
        std::fprintf(stderr, "cannot listen: %s\n", listening.error.c_str());
        return 1;
    }
    WorkerPool workers(1);
    const int loops = argc > 2 ? std::atoi(argv[2]) : 2;
    LoopGroup loop(listening.fd, static_cast<std::size_t>(std::max(1, loops)), ConnectionLimits{}, workers,
                   [](HttpRequest&, AnswerTicket&) {
                       HttpResponse res;
                       res.body = R"({"status":"ok"})";
                       return res;
                   },
                   {});
    std::printf("listening on 127.0.0.1:%d\n", listening.port);
    std::fflush(stdout);
    return loop.run() ? 0 : 1;
}
