// The weekly ranking with 1,000,000 players in one week: the answer of getweeklycups (from the
// ranking kept in memory), a rebuild of that ranking from storage, and summing up a finished week.
// SQLite always; PostgreSQL too when TWINLINE_BENCH_PG holds a connection string of an empty database.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <pqxx/pqxx>
#include <random>

#include "protocol/Week.h"
#include "service/Crypto.h"
#include "service/GameService.h"
#include "storage/PostgresStorage.h"
#include "storage/SqliteStorage.h"

using namespace tw::server;

namespace {

// Times the weekly ranking on databases filled with random cups for this week and the one before.
// world() builds one World per storage at first use, with the rows, the service on top and one
// player logged in, and later calls share it. The answer goes through the service, while the
// rebuild and the summing up work on the storage below it. Summing up changes that shared storage,
// so it can run only once per World.
constexpr int kPlayers = 1'000'000;

int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Players p1 ... pN with cups 0 ... 4999 in this week and in the week before.
void fillSqlite(const std::string& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    // One transaction for all the rows, some four million; committed one by one, each insert would
    // wait for the disk.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* user = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO users(uid, user_id, username, name_key, email, password_hash, account_type, "
        "platform, created_at) VALUES(?1, 'p' || ?1, 'player' || ?1, 'player' || ?1, '', '!', '0', "
        "'other', 0)",
        -1, &user, nullptr);
    sqlite3_stmt* cups = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO weekly_cups(week, uid, cups, reached_at) VALUES(?,?,?,?)", -1, &cups,
                       nullptr);
    // The fixed seed gives each player the same cups on every run; with 5000 values, about 200
    // players share each one.
    std::mt19937_64 rng(1);
    const int64_t week = weekIndexAt(nowSeconds());
    for (int64_t uid = 1; uid <= kPlayers; ++uid) {
        // This one number makes the whole row: 500000 gives user_id p500000, the player World logs
        // in.
        sqlite3_bind_int64(user, 1, uid);
        sqlite3_step(user);
        sqlite3_reset(user);
        for (int64_t w : {week, week - 1}) {
            sqlite3_bind_int64(cups, 1, w);
            sqlite3_bind_int64(cups, 2, uid);
            sqlite3_bind_int64(cups, 3, static_cast<int64_t>(rng() % 5000));
            sqlite3_bind_int64(cups, 4, static_cast<int64_t>(rng() % 1'000'000'000));
            sqlite3_step(cups);
            sqlite3_reset(cups);
        }
    }
    sqlite3_finalize(user);
    sqlite3_finalize(cups);
    const std::string weeks =
        "INSERT INTO weeks(week) VALUES(" + std::to_string(week) + "), (" + std::to_string(week - 1) + ")";
    sqlite3_exec(db, weeks.c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "INSERT INTO counters(uid) SELECT uid FROM users", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void fillPostgres(const std::string& conninfo) {
    pqxx::connection conn(conninfo);
    pqxx::work t(conn);
    const int64_t week = weekIndexAt(nowSeconds());
    // The server makes the rows itself, so a million players cost one statement. uid is left to
    // the database and read back from users below.
    t.exec_params(
        "INSERT INTO users(user_id, username, name_key, email, password_hash, account_type, platform, "
        "created_at) "
        "SELECT 'p' || g, 'player' || g, 'player' || g, '', '!', '0', 'other', 0 FROM generate_series(1, $1) "
        "g",
        kPlayers);
    for (int64_t w : {week, week - 1}) {
        t.exec_params(
            "INSERT INTO weekly_cups(week, uid, cups, reached_at) "
            "SELECT $1, uid, floor(random() * 5000)::bigint, floor(random() * 1e9)::bigint FROM users",
            w);
        t.exec_params("INSERT INTO weeks(week) VALUES($1)", w);
    }
    // Freshly filled tables have no statistics yet; without them the planner could choose poor
    // plans and distort the times.
    t.exec("ANALYZE");
    t.commit();
}

// One storage with a million players and a logged-in one among them.
struct World {
    std::string dir;
    std::unique_ptr<Storage> storage;
    std::unique_ptr<GameService> service;
    // Must be one of the players filled in, so kPlayers cannot go below 500000.
    std::string userId = "p500000";
    Caller caller;

    explicit World(bool postgres) {
        crypto::init();
        if (postgres) {
            // Set whenever this branch runs, as storages() adds the PostgreSQL case only then.
            const char* pg = std::getenv("TWINLINE_BENCH_PG");
            storage = std::make_unique<PostgresStorage>(pg, 8);
            fillPostgres(pg);
        } else {
            char name[] = "/tmp/twinline-bench-ranking-XXXXXX";
            dir = mkdtemp(name);
            const std::string file = dir + "/twinline.db";
            { SqliteStorage schema(file, 1); }
            // The short-lived storage above has made the tables and is closed again, so the
            // filling has the file to itself.
            fillSqlite(file);
            storage = std::make_unique<SqliteStorage>(file, 8);
        }
        ServiceSettings settings;  // the production defaults: rankings rebuilt at most every 10 s
        service = std::make_unique<GameService>(*storage, settings);
        caller.bearerToken = crypto::newSessionToken();
        auto me = storage->userById(userId);
        storage->addSession(crypto::tokenDigest(caller.bearerToken), me->uid, nowSeconds() + 86400,
                            nowSeconds(), 20, nowSeconds() * 1000000);
    }
    ~World() {
        // The service works on the storage and goes first; both must be gone before the directory
        // with the database file is removed.
        service.reset();
        storage.reset();
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

World& world(bool postgres) {
    // The library may call a benchmark several times to find its iteration count; with the worlds
    // kept here, the filling is paid only once.
    static std::unique_ptr<World> sqlite;
    static std::unique_ptr<World> pg;
    auto& w = postgres ? pg : sqlite;
    if (!w) w = std::make_unique<World>(postgres);
    return *w;
}

void BM_WeeklyCupsAnswer(benchmark::State& state) {
    World& w = world(state.range(0) == 1);
    // The first answer builds the ranking.
    auto first = nlohmann::json::parse(w.service->getWeeklyCups("0", w.userId, {}, w.caller));
    if (first["errorcode"] != 1) state.SkipWithError("no answer");
    for (auto _ : state) {
        auto answer = w.service->getWeeklyCups("0", w.userId, {}, w.caller);
        benchmark::DoNotOptimize(answer);
    }
    state.counters["rank"] = first["data"]["me"]["rank"].get<double>();
}

void BM_RankingRebuild(benchmark::State& state) {
    World& w = world(state.range(0) == 1);
    // A cache apart from the service's, with an interval of 0 ms in place of 10 s, so that get()
    // goes to the storage each time.
    RankCache cache(*w.storage, 50, 20, std::chrono::milliseconds(0));
    const int64_t week = weekIndexAt(nowSeconds());
    for (auto _ : state) {
        auto snap = cache.get(week);
        benchmark::DoNotOptimize(snap);
        state.counters["ranked"] = static_cast<double>(snap->ranked.size());
    }
}

void BM_SumUpWeek(benchmark::State& state) {
    World& w = world(state.range(0) == 1);
    // The week before is finished, and its rows were filled in for this benchmark.
    const int64_t week = weekIndexAt(nowSeconds()) - 1;
    for (auto _ : state) {
        bool done =
            w.storage->finalizeWeek(week, 50, *RewardTable::parse(RewardTable::kDefault), 20, nowSeconds());
        if (!done) state.SkipWithError("week summed up already");
    }
}

void storages(benchmark::internal::Benchmark* b) {
    b->Arg(0);
    if (std::getenv("TWINLINE_BENCH_PG")) b->Arg(1);
    b->ArgName("postgres");
}

}  // namespace

BENCHMARK(BM_WeeklyCupsAnswer)->Apply(storages)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RankingRebuild)->Apply(storages)->Unit(benchmark::kMillisecond)->Iterations(3);
// Exactly one iteration: a second would find the week summed up already and report an error.
BENCHMARK(BM_SumUpWeek)->Apply(storages)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
