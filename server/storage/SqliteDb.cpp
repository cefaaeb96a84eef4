#include "storage/SqliteDb.h"

#include <fmt/format.h>

#include <chrono>
#include <thread>

#include "storage/Storage.h"

namespace tw::server {

// A statement left between rows would keep its read transaction open. Bindings survive a reset, so
// they are cleared separately.
SqliteQuery::~SqliteQuery() {
    sqlite3_reset(_stmt);
    sqlite3_clear_bindings(_stmt);
}

SqliteQuery& SqliteQuery::bind(int64_t v) {
    if (sqlite3_bind_int64(_stmt, _next++, v) != SQLITE_OK) _db.fail("bind");
    return *this;
}

SqliteQuery& SqliteQuery::bind(std::string_view v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not live until step().
    if (sqlite3_bind_text64(_stmt, _next++, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK) {
        _db.fail("bind");
    }
    return *this;
}

SqliteQuery& SqliteQuery::bindNull() {
    if (sqlite3_bind_null(_stmt, _next++) != SQLITE_OK) _db.fail("bind");
    return *this;
}

bool SqliteQuery::step() {
    int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    _db.fail("step");
}

void SqliteQuery::run() {
    while (step()) {
    }
}

std::string SqliteQuery::text(int col) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, col));
    if (p == nullptr) return {};
    // The byte count is asked for after the text, so it matches the UTF-8 form and keeps embedded
    // zero bytes.
    return std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(_stmt, col)));
}

namespace {

constexpr int kBusyTimeoutMs = 5000;

// Before the library's first use: its memory statistics take one lock over every thread's
// allocations.
[[maybe_unused]] const int kConfigured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);

}  // namespace

SqliteDb::SqliteDb(const std::string& path) {
    int rc = sqlite3_open_v2(path.c_str(), &_db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string err = _db ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        _db = nullptr;
        throw StorageError(fmt::format("cannot open {}: {}", path, err));
    }
    sqlite3_extended_result_codes(_db, 1);
    sqlite3_busy_timeout(_db, kBusyTimeoutMs);
    // WAL: readers never wait for the writer. NORMAL: a commit survives a crash of the process
    // (the operating system holds it); only a power cut may lose the last commits.
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
    exec("PRAGMA foreign_keys=ON");
}

SqliteDb::~SqliteDb() {
    // sqlite3_close refuses to close a connection that still has unfinalized statements.
    for (auto& [sql, stmt] : _cache) sqlite3_finalize(stmt);
    sqlite3_close(_db);
}

void SqliteDb::exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw StorageError(fmt::format("sqlite: {}", msg));
    }
}

SqliteQuery SqliteDb::query(const char* sql) {
    auto it = _cache.find(sql);
    if (it == _cache.end()) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
            fail("prepare");
        }
        it = _cache.emplace(sql, stmt).first;
    }
    return SqliteQuery(*this, it->second);
}

void SqliteDb::checkpoint(int mode, int& logFrames, int& copiedFrames) {
    // Readers leave the log within microseconds; the busy timeout's first sleep is a whole
    // millisecond, during which every writer waits. Retry often instead, for at most ~100 ms.
    sqlite3_busy_handler(
        _db,
        [](void*, int tries) {
            if (tries >= 2000) return 0;
            std::this_thread::sleep_for(std::chrono::microseconds(tries < 20 ? 10 : 50));
            return 1;
        },
        nullptr);
    int rc = sqlite3_wal_checkpoint_v2(_db, nullptr, mode, &logFrames, &copiedFrames);
    sqlite3_busy_timeout(_db, kBusyTimeoutMs);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) fail("checkpoint");
}

void SqliteDb::fail(const char* what) const {
    throw StorageError(
        fmt::format("sqlite {}: {} ({})", what, sqlite3_errmsg(_db), sqlite3_extended_errcode(_db)));
}

}  // namespace tw::server
