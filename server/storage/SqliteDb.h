#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tw::server {

class SqliteDb;

// One run of a cached prepared statement: parameters bound in order, reset when it ends.
class SqliteQuery {
public:
    SqliteQuery(SqliteDb& db, sqlite3_stmt* stmt) : _db(db), _stmt(stmt) {}
    SqliteQuery(const SqliteQuery&) = delete;
    SqliteQuery& operator=(const SqliteQuery&) = delete;
    ~SqliteQuery();

    SqliteQuery& bind(int64_t v);
    SqliteQuery& bind(std::string_view v);
    SqliteQuery& bindNull();
    // True while a row is there; throws StorageError on a failure.
    bool step();
    // Runs a statement that returns no rows.
    void run();

    int64_t i64(int col) const { return sqlite3_column_int64(_stmt, col); }
    bool isNull(int col) const { return sqlite3_column_type(_stmt, col) == SQLITE_NULL; }
    std::string text(int col) const;

private:
    SqliteDb& _db;
    sqlite3_stmt* _stmt;
    int _next = 1;
};

// One connection with its statement cache. Not shared between threads at once.
class SqliteDb {
public:
    explicit SqliteDb(const std::string& path);
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;
    ~SqliteDb();

    void exec(const char* sql);
    // sql must be a string literal: the cache is keyed by its address.
    SqliteQuery query(const char* sql);
    int64_t lastInsertRowid() const { return sqlite3_last_insert_rowid(_db); }
    int changes() const { return sqlite3_changes(_db); }
    // sqlite3_wal_checkpoint_v2 on the main database; throws StorageError unless done or busy.
    // A checkpoint that must wait for readers to move on retries every few microseconds, not
    // after the milliseconds the busy timeout sleeps.
    void checkpoint(int mode, int& logFrames, int& copiedFrames);
    [[noreturn]] void fail(const char* what) const;

private:
    sqlite3* _db = nullptr;
    std::unordered_map<const char*, sqlite3_stmt*> _cache;
};

}  // namespace tw::server
