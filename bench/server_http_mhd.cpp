// GNU libmicrohttpd answering a fixed JSON, with its own epoll loop and a pool of THREADS
// threads: the packaged event-driven library, measured against our own loop.
//   server_http_mhd PORT [THREADS]
#include <microhttpd.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char kBody[] = R"({"status":"ok"})";

MHD_Result answer(void*, MHD_Connection* connection, const char*, const char*, const char*, const char*,
                  size_t* uploadSize, void** state) {
    if (*state == nullptr) {  // the head: wait for the body
        *state = connection;
        return MHD_YES;
    }
    if (*uploadSize != 0) {
        *uploadSize = 0;
        return MHD_YES;
    }
    MHD_Response* res =
        MHD_create_response_from_buffer(sizeof(kBody) - 1, const_cast<char*>(kBody), MHD_RESPMEM_PERSISTENT);
    MHD_add_response_header(res, "Content-Type", "application/json; charset=utf-8");
    const MHD_Result r = MHD_queue_response(connection, 200, res);
    MHD_destroy_response(res);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PORT [THREADS]\n", argv[0]);
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const unsigned threads = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 2;
    MHD_Daemon* d = MHD_start_daemon(
        MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_TURBO, static_cast<uint16_t>(port), nullptr, nullptr, &answer,
        nullptr, MHD_OPTION_THREAD_POOL_SIZE, threads, MHD_OPTION_CONNECTION_LIMIT, 20000u, MHD_OPTION_END);
    if (!d) {
        std::fprintf(stderr, "cannot start\n");
        return 1;
    }
    std::printf("listening on 127.0.0.1:%d\n", port);
    std::fflush(stdout);
    pause();
    MHD_stop_daemon(d);
}
