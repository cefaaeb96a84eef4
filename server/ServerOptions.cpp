/*
 * Turns command line flags into the settings the server runs on, then opens the storage they
 * choose. addServerOptions binds each flag to a field of one ServerOptions, whose values at that
 * moment are the defaults. After parsing, finishServerOptions checks the text fields and derives
 * the http and service settings from them. openStorage comes last, as it relies on the data
 * directory and the blocking thread count filled in by that step. Bad options come back as an
 * error text, while storage problems are thrown as StorageError.
 */
#include "ServerOptions.h"

#include <fmt/format.h>
#include <sched.h>
#include <spdlog/spdlog.h>
#include <sys/statvfs.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "protocol/Wire.h"
#include "storage/PostgresStorage.h"
#include "storage/SqliteStorage.h"
#include "web/StaticFiles.h"

namespace tw::server {

namespace {

// A variable that is set but empty counts as unset. With HOME=/home/u and no XDG_DATA_HOME the
// result is /home/u/.local/share/twinline-server; with neither, it is a relative path, so the
// database then depends on the folder the server is started in.
std::string defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return (std::filesystem::path(xdg) / "twinline-server").string();
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return (std::filesystem::path(home) / ".local/share/twinline-server").string();
    }
    return "twinline-server-data";
}

// The processors this process may run on (a CPU set or a container may allow fewer than the
// machine has).
int usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Pid 0 asks about the calling thread. The call fails when the kernel's CPU mask is larger
    // than cpu_set_t, and the count below is used instead.
    if (::sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
    // hardware_concurrency may return 0 when it cannot tell, hence the floor of 1.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace

// The parser keeps references to the fields of `o`, so `o` must stay alive and in place until
// parsing is over. capture_default_str copies the field's value into the help text at once, so a
// computed default has to be assigned before its option is captured.
void addServerOptions(CLI::App& app, ServerOptions& o) {
    // Half the processors at most: the other half keeps answering everything else.
    o.service.hashConcurrency = std::max(1, usableCores() / 2);
    app.add_option("--data-dir", o.dataDir,
                   "Directory of the SQLite database (default $XDG_DATA_HOME/twinline-server)");
    app.add_option("--listen", o.listen, "Address and port to serve, HOST:PORT (port 0: any free port)")
        ->capture_default_str();
    // Other names are refused while parsing, which is why openStorage can treat whatever is not
    // postgres as sqlite.
    app.add_option("--storage", o.storage, "Storage: sqlite or postgres")
        ->check(CLI::IsMember({"sqlite", "postgres"}))
        ->capture_default_str();
    app.add_option("--pg", o.pg,
                   "PostgreSQL connection string, e.g. \"host=/run/postgresql dbname=twinline\"");
    app.add_option("--pg-pool", o.pgPool, "PostgreSQL connections of this process")->capture_default_str();
    // Must be set before the option below captures it. With 8 usable cores the defaults are 32
    // threads here and 4 password hashes at once; with 1 core they are 4 and 1, as 1 / 2 rounds
    // down to 0 and is raised.
    o.http.threads = 4 * usableCores();
    app.add_option("--threads", o.http.threads,
                   "Threads serving connections and running their requests (idle connections need none)")
        ->capture_default_str()
        ->check(CLI::Range(1, 1024));
    app.add_option("--log-level", o.logLevel, "trace, debug, info, warn, error or off")
        ->capture_default_str();
    app.add_option("--rewards", o.rewards, "Weekly rubies by rank band, LASTRANK:RUBIES,...")
        ->capture_default_str();
    app.add_option("--min-rank-cups", o.service.minRankCups, "Weekly cups a player needs for a rank")
        ->capture_default_str();
    app.add_option("--rank-refresh-ms", o.rankRefreshMs, "How old a weekly ranking list may be, in ms")
        ->capture_default_str();
    app.add_option("--session-days", o.sessionDays, "Days a login stays valid after its last use")
        ->capture_default_str();
    app.add_option("--login-limit", o.service.loginFailuresPerMinute,
                   "Failed logins in a minute for one account from one address")
        ->capture_default_str();
    app.add_option("--login-limit-address", o.service.loginFailuresPerAddress,
                   "Failed logins in a minute from one address, all accounts together")
        ->capture_default_str();
    app.add_option("--login-limit-account", o.service.loginFailuresPerAccount,
                   "Failed logins in 15 minutes for one account, all addresses together")
        ->capture_default_str();
    app.add_option("--register-limit", o.service.registrationsPerAddress,
                   "New accounts in an hour from one address")
        ->capture_default_str();
    app.add_option("--hash-queue", o.service.hashQueue,
                   "Password hashes that may wait for a slot; more are refused at once")
        ->capture_default_str();
    // Has an effect with sqlite only: openStorage passes it to sqliteStartProblem and the postgres
    // branch does not look at it.
    app.add_flag("--fresh-database", o.freshDatabase,
                 "Start on a new empty database even though the data directory shows that it held one");
    app.add_option("--game-ids", o.gameIds, "Game ids accepted by login and register, comma separated")
        ->capture_default_str();
    app.add_option("--max-body", o.http.maxBodyBytes, "Largest request body in bytes")->capture_default_str();
    app.add_option("--keep-alive", o.http.keepAliveTimeoutSeconds, "Seconds an idle connection stays open")
        ->capture_default_str();
    app.add_option("--proxy-keep-alive", o.http.proxyKeepAliveTimeoutSeconds,
                   "Seconds an idle connection from a trusted proxy stays open (more than the proxy keeps it)")
        ->capture_default_str()
        ->check(CLI::Range(0, 86400));
    app.add_option("--drain-seconds", o.drainSeconds,
                   "After SIGTERM, answer /health 503 \"draining\" this long before stopping")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 3600.0));
    app.add_option("--request-timeout", o.http.requestTimeoutSeconds,
                   "Seconds a whole request (head and body) may take to arrive")
        ->capture_default_str()
        ->check(CLI::Range(1, 3600));
    app.add_option("--max-connections", o.http.maxConnections,
                   "Open connections at most; more are answered 503 and closed")
        ->capture_default_str()
        ->check(CLI::Range(1, 1'000'000));
    app.add_option("--max-header-bytes", o.http.maxHeaderBytes,
                   "Largest request head (request line and headers) in bytes")
        ->capture_default_str()
        ->check(CLI::Range(1024, 1024 * 1024));
    app.add_option("--max-headers", o.http.maxHeaders, "Most header lines in a request")
        ->capture_default_str()
        ->check(CLI::Range(1, 10'000));
    app.add_flag("--reuse-port", o.http.reusePort,
                 "Share the port with other server processes started with this flag (SO_REUSEPORT)");
    app.add_option("--port-file", o.portFile, "Once listening, write the bound port to this file");
    app.add_option("--stop-when-games-end", o.gamesLock,
                   "Stop once no game holds a shared lock on this file (a game's own server)");
    // The environment variable counts only when the flag is not given. Either way
    // finishServerOptions checks the folder.
    app.add_option("--web", o.webDir,
                   "Serve the browser game built in this folder (scripts/web.sh: build/web/site) at \"/\"")
        ->envname("TWINLINE_WEB_DIR");
    app.add_option("--hash-concurrency", o.service.hashConcurrency, "Password hashes computed at once")
        ->capture_default_str();
    // Kept as text here; finishServerOptions parses each range and reports the first bad one.
    app.add_option("--trusted-proxy", o.trustedProxies,
                   "A proxy (ADDR/PREFIX or ADDR; repeatable) whose X-Forwarded-For names the client")
        ->take_all();
    app.add_flag("--forwarded-for", o.forwardedFor, "Same as --trusted-proxy 127.0.0.1 --trusted-proxy ::1");
    // The group only moves the option under its own heading in the help; it works like the others.
    app.add_option("--clock-offset", o.service.clockOffsetSeconds,
                   "Seconds added to the clock (to try week ends)")
        ->group("Testing");
    app.add_flag("--test-clock", o.service.testClock,
                 "Let POST testclock/ (form: seconds) move the clock on while running")
        ->group("Testing");
    // The "!" makes the second name store false in the same field, so the default can be switched
    // off as well as confirmed.
    app.add_flag("--verified-battles,!--no-verified-battles", o.service.verifiedBattles,
                 "Battle uploads need their moves, replayed on the offer's deal; real-time pacing, no "
                 "overlapping battles, unplayed offers lapse as losses (default on)")
        ->capture_default_str();
    app.add_flag("--battle-pacing,!--no-battle-pacing", o.service.battlePacing,
                 "With verified battles: refuse battles uploaded sooner than they could be played, or "
                 "overlapping another of the account (default on)")
        ->group("Testing");
}

// Stops at the first problem, and by then some fields may already be changed, so the options are
// usable only after an empty result. Meant to run once per parse: with --forwarded-for a second
// call would append the two loopback addresses again.
std::string finishServerOptions(ServerOptions& o) {
    // The last colon splits the text, so an IPv6 host keeps its own colons: "::1:8088" gives host
    // "::1" and port 8088.
    auto colon = o.listen.rfind(':');
    if (colon == std::string::npos) return "--listen needs HOST:PORT";
    o.http.host = o.listen.substr(0, colon);
    auto port = parseInt32(o.listen.substr(colon + 1));
    // Port 0 passes, since it asks the system for a free port; 65536 does not.
    if (o.http.host.empty() || !port || *port < 0 || *port > 65535) return "--listen needs HOST:PORT";
    o.http.port = *port;

    auto rewards = RewardTable::parse(o.rewards);
    if (!rewards) return "--rewards needs bands like 1:100,3:50,10:30";
    o.service.rewards = *rewards;
    if (o.sessionDays < 1) return "--session-days must be at least 1";
    // Widened before multiplying: in 32 bits the product would overflow from 24856 days on. The
    // default of 30 days gives 2592000 seconds.
    o.service.sessionSeconds = int64_t{o.sessionDays} * 86400;
    // A negative age is taken as 0 rather than refused.
    o.service.rankRefresh = std::chrono::milliseconds(std::max(0, o.rankRefreshMs));

    o.service.gameIds.clear();
    std::size_t start = 0;
    // "1,2" yields "1" with start moving to 2, then "2", where no comma is left and the loop ends.
    // The comparison is <= so that an empty list or a trailing comma still produces an empty id
    // for the check below, instead of being skipped.
    while (start <= o.gameIds.size()) {
        auto comma = o.gameIds.find(',', start);
        std::string id =
            o.gameIds.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!isSimpleToken(id, 32)) return "--game-ids needs ids of letters, digits, '-' and '_'";
        o.service.gameIds.push_back(id);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }

    // Logins and registrations wait on their hash slot on these; one more than may wait is
    // there to refuse the next at once.
    o.http.blockingThreads = std::clamp(o.service.hashConcurrency + o.service.hashQueue + 1, 2, 256);
    if (!o.webDir.empty()) {
        if (std::string problem = web::StaticFiles::problemWith(o.webDir); !problem.empty()) return problem;
    }

    // Has to come before the loop below, which is what hands the added addresses to the http
    // settings.
    if (o.forwardedFor) {
        spdlog::info(
            "--forwarded-for: trusting X-Forwarded-For from 127.0.0.1 and ::1 (--trusted-proxy names "
            "others)");
        o.trustedProxies.insert(o.trustedProxies.end(), {"127.0.0.1", "::1"});
    }
    for (const std::string& range : o.trustedProxies) {
        std::string error;
        if (!o.http.trustedProxies.add(range, error)) return "--trusted-proxy: " + error;
    }

    if (o.storage == "postgres" && o.pg.empty()) return "--storage postgres needs --pg";
    if (o.storage == "sqlite") {
        // Filled in for sqlite only, so with postgres the field may stay empty. A directory that
        // exists already is no error, and the error_code form turns a failure into the returned
        // text instead of an exception.
        if (o.dataDir.empty()) o.dataDir = defaultDataDir();
        std::error_code ec;
        std::filesystem::create_directories(o.dataDir, ec);
        if (ec) return "cannot create the data directory " + o.dataDir + ": " + ec.message();
    }
    return {};
}

// Expects options completed by finishServerOptions. The caller owns the result; when a check or
// the probe throws, whatever was opened is destroyed on the way out.
std::unique_ptr<Storage> openStorage(const ServerOptions& o, bool bulk) {
    std::unique_ptr<Storage> storage;
    if (o.storage == "postgres") {
        // The floor comes before the cast: a negative pool size would otherwise become a huge
        // unsigned number.
        storage = std::make_unique<PostgresStorage>(o.pg, static_cast<std::size_t>(std::max(1, o.pgPool)));
    } else {
        const auto file = (std::filesystem::path(o.dataDir) / "twinline.db").string();
        // Asked before SqliteStorage is constructed on the file, so a refusal leaves before the
        // database is opened.
        if (std::string problem = sqliteStartProblem(file, o.freshDatabase); !problem.empty()) {
            throw StorageError(problem);
        }
        // Started on a full disk, the server would answer every write with an error.
        constexpr uint64_t kLeastFree = 8u << 20;
        struct statvfs disk {};
        // When the free space cannot be read the check is skipped, and the probe further down
        // still has to succeed.
        if (::statvfs(o.dataDir.c_str(), &disk) == 0) {
            // f_bavail counts the blocks open to unprivileged users, in units of f_frsize: 1000
            // blocks of 4096 bytes are 4000 KiB, below the 8 MiB limit, and the start is refused.
            const uint64_t free = static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize;
            if (free < kLeastFree) {
                throw StorageError(
                    fmt::format("the disk of {} is full ({} KiB free, {} MiB needed): free some "
                                "space, then start again",
                                o.dataDir, free >> 10, kLeastFree >> 20));
            }
        }
        // A reading connection for every thread that may run a request at once.
        storage = std::make_unique<SqliteStorage>(
            file, static_cast<std::size_t>(std::max(4, o.http.threads + o.http.blockingThreads)), bulk);
    }
    try {
        // The probe gets the current time in microseconds since the epoch. Its exceptions are
        // rethrown as StorageError, so callers have one type to catch for both kinds of storage.
        storage->probe(std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count());
    } catch (const std::exception& e) {
        throw StorageError(fmt::format("storage cannot write: {}", e.what()));
    }
    return storage;
}

}  // namespace tw::server
