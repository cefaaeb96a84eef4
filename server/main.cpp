// twinline-server: the reference game server. Serves by default; `seed` fills a fresh server
// with bot players and their recorded plays.
#include <malloc.h>
#include <pthread.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

#include "GameUsers.h"
#include "ServerOptions.h"
#include "http/HttpServer.h"
#include "http/PortFile.h"
#include "seed/BotSeeder.h"
#include "service/Crypto.h"
#include "service/GameService.h"
#include "web/StaticFiles.h"

using namespace tw::server;

namespace {

// A mapped file whose pages the disk cannot back ends the process with SIGBUS: say so, and end
// with an exit code, as for any other failure.
void onBusError(int) {
    static const char text[] =
        "twinline-server: bus error: a file could not be written (is the disk full?)\n";
    [[maybe_unused]] auto n = ::write(2, text, sizeof(text) - 1);
    ::_exit(74);
}

int serve(ServerOptions& options, Storage& storage, sigset_t& signals) {
    GameService service(storage, options.service);
    HttpServer http(service, options.http);
    if (!options.webDir.empty()) {
        auto files = std::make_shared<web::StaticFiles>(options.webDir);
        const auto totals = files->warm();
        spdlog::info("serving the game from {}: {} files, {} bytes, {} with gzip", files->root().string(),
                     totals.files, totals.bytes, totals.gzipBytes);
        http.serveFiles(std::move(files));
    }
    if (!http.bind()) {
        spdlog::error("cannot listen on {}: {}", options.listen, http.bindError());
        return 1;
    }
    spdlog::info("{} storage, listening on {}:{}", storage.kind(), options.http.host, http.port());
    if (!options.portFile.empty()) {
        if (std::string err = writePortFile(options.portFile, http.port()); !err.empty()) {
            spdlog::error("{}", err);
            return 1;
        }
    }
    if (!options.gamesLock.empty()) {
        if (std::string err = stopWhenGamesEnd(options.gamesLock); !err.empty()) {
            spdlog::error("{}", err);
            return 1;
        }
    }
    // Tests and scripts read the bound port from this line.
    std::printf("listening on %s:%d\n", options.http.host.c_str(), http.port());
    std::fflush(stdout);

    std::atomic<bool> stopping = false;
    std::atomic<bool> ended = false;  // the loops stopped by themselves
    std::thread waiter([&] {
        int sig = 0;
        sigwait(&signals, &sig);
        stopping = true;
        if (options.drainSeconds > 0 && !ended) {
            // The balancer sees /health fail and stops sending; a second signal stops at once.
            spdlog::info("signal {}: draining for {} s", sig, options.drainSeconds);
            http.drain();
            const auto ns = static_cast<long>(options.drainSeconds * 1e9);
            const timespec wait{ns / 1'000'000'000, ns % 1'000'000'000};
            if (sigtimedwait(&signals, nullptr, &wait) > 0) spdlog::info("second signal: stopping now");
        }
        spdlog::info("finishing the requests in flight");
        http.stop();
    });
    const bool ok = http.run();
    ended = true;
    if (!stopping) pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    spdlog::info("stopped");
    return ok || stopping ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Many threads free memory to their own arenas; trimming an arena after each request is a
    // system call that flushes every core's address cache, and cost a tenth of the server's time.
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    ServerOptions options;
    CLI::App app("twinline-server: the Twinline game server");
    app.fallthrough();
    app.set_version_flag("--version", std::string("twinline-server ") + TWINLINE_VERSION);
    addServerOptions(app, options);
    int bots = 0;
    uint64_t seed = 0;
    auto* seedCmd = app.add_subcommand("seed", "Create bot players with recorded plays of every board");
    seedCmd->add_option("--bots", bots, "Number of bot players to create")
        ->required()
        ->check(CLI::Range(1, 100000));
    seedCmd->add_option("--seed", seed, "Random seed (0: a random one)");
    CLI11_PARSE(app, argc, argv);

    auto logger = spdlog::stderr_color_mt("twinline-server");
    spdlog::set_default_logger(logger);
    spdlog::set_level(spdlog::level::from_str(options.logLevel));

    if (std::string err = finishServerOptions(options); !err.empty()) {
        spdlog::error("{}", err);
        return 2;
    }
    if (!crypto::init()) {
        spdlog::error("libsodium failed to start");
        return 1;
    }
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGBUS, onBusError);
    // Every thread started from here on leaves SIGTERM and SIGINT to the waiter of serve().
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    try {
        auto storage = openStorage(options, static_cast<bool>(*seedCmd));
        if (*seedCmd) return seedBots(*storage, bots, seed, options.service.clockOffsetSeconds) ? 0 : 1;
        return serve(options, *storage, signals);
    } catch (const std::exception& e) {
        spdlog::error("{}", e.what());
        return 1;
    }
}
