#include "platform/store/SqliteStore.h"

#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include <limits>
#include <optional>
#include <vector>

namespace tw {

namespace {

// Marks the file as ours ("TWLN"), so a foreign database is recognised as such.
constexpr int32_t kApplicationId = 0x54574c4e;

// Values carry SQLite's own type (no declared column type), so an int and a
// string under the same key can never be confused on read.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

SqliteStore::OpenStatus classify(int rc) {
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
            return SqliteStore::OpenStatus::Damaged;
        default:
            return SqliteStore::OpenStatus::Failed;
    }
}

// Resets a statement on scope exit so it never holds a read lock between calls.
struct StmtUse {
    sqlite3_stmt* s;
    ~StmtUse() {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};

void bindText(sqlite3_stmt* s, int index, const std::string& text) {
    sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

struct StepResult {
    int rc = SQLITE_OK;
    std::string message;
    std::vector<std::string> firstColumn;  // text of column 0 of every row
};

// Runs one statement to the end, collecting column 0 as text.
StepResult runAll(sqlite3* db, const char* sql) {
    StepResult r;
    sqlite3_stmt* s = nullptr;
    r.rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    if (r.rc != SQLITE_OK) {
        r.message = sqlite3_errmsg(db);
        return r;
    }
    while ((r.rc = sqlite3_step(s)) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(s, 0);
        r.firstColumn.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
    }
    if (r.rc == SQLITE_DONE) {
        r.rc = SQLITE_OK;
    } else {
        r.message = sqlite3_errmsg(db);
    }
    sqlite3_finalize(s);
    return r;
}

void setKeepLogOnClose(sqlite3* db, bool keep) {
    int flag = keep ? 1 : 0;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, flag, nullptr);
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &flag);
}

}  // namespace

SqliteStore::SqliteStore(sqlite3* db, std::filesystem::path file) : _db(db), _file(std::move(file)) {}

SqliteStore::~SqliteStore() {
    for (sqlite3_stmt* s : {_get, _set, _del, _delAll}) sqlite3_finalize(s);
    sqlite3_close_v2(_db);
}

SqliteStore::OpenAttempt SqliteStore::open(const std::filesystem::path& file, const StoreOptions& options) {
    OpenAttempt out;
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        out.status = classify(rc);
        out.detail = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        sqlite3_close_v2(raw);
        return out;
    }
    std::unique_ptr<SqliteStore> store(new SqliteStore(raw, file));
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, options.busyTimeoutMs);
    // Until the file is known to be good, closing must neither checkpoint nor
    // delete the write-ahead log: it may hold the newest commits of a file
    // that is about to be moved aside.
    setKeepLogOnClose(raw, true);

    auto fail = [&](const StepResult& r) {
        out.status = classify(r.rc);
        out.detail = r.message;
        return std::move(out);
    };

    // Everything that can tell a damaged or foreign file runs before the first
    // write, so a file that is then moved aside is exactly as it was found.
    StepResult r = runAll(raw, "PRAGMA quick_check");
    if (r.rc != SQLITE_OK) return fail(r);
    if (r.firstColumn.empty() || r.firstColumn.front() != "ok") {
        out.status = OpenStatus::Damaged;
        out.detail = r.firstColumn.empty() ? "integrity check gave no answer" : r.firstColumn.front();
        return out;
    }
    r = runAll(raw, "PRAGMA application_id");
    if (r.rc != SQLITE_OK) return fail(r);
    const long long appId = r.firstColumn.empty() ? 0 : std::stoll(r.firstColumn.front());
    if (appId != 0 && appId != kApplicationId) {
        out.status = OpenStatus::Damaged;
        out.detail = "the file is a database of another program";
        return out;
    }
    r = runAll(raw, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'kv'");
    if (r.rc != SQLITE_OK) return fail(r);
    const bool hasTable = !r.firstColumn.empty() && r.firstColumn.front() != "0";
    if (hasTable && !store->_prepareAll()) {
        out.status = OpenStatus::Damaged;
        out.detail = std::string("not a store of this game: ") + sqlite3_errmsg(raw);
        return out;
    }

    setKeepLogOnClose(raw, false);
    r = runAll(raw, "PRAGMA journal_mode=WAL");
    if (r.rc != SQLITE_OK) return fail(r);
    if (r.firstColumn.empty() || r.firstColumn.front() != "wal") {
        // Still safe against a killed process (rollback journal), only slower.
        spdlog::warn("store: {} cannot use write-ahead logging; using journal mode {}", file.string(),
                     r.firstColumn.empty() ? "?" : r.firstColumn.front());
    }
    r = runAll(raw, options.durability == StoreDurability::PowerLoss ? "PRAGMA synchronous=FULL"
                                                                     : "PRAGMA synchronous=NORMAL");
    if (r.rc != SQLITE_OK) return fail(r);

    // One write transaction proves the file can be written (read-only file,
    // full disk or a lock held by another copy of the game show here).
    r = runAll(raw, "BEGIN IMMEDIATE");
    if (r.rc != SQLITE_OK) return fail(r);
    r = runAll(raw, kSchema);
    if (r.rc == SQLITE_OK && appId == 0)
        r = runAll(raw, fmt::format("PRAGMA application_id={}", kApplicationId).c_str());
    if (r.rc == SQLITE_OK) r = runAll(raw, "COMMIT");
    if (r.rc != SQLITE_OK) {
        runAll(raw, "ROLLBACK");
        return fail(r);
    }
    if (!hasTable && !store->_prepareAll()) {
        out.status = OpenStatus::Failed;
        out.detail = sqlite3_errmsg(raw);
        return out;
    }
    out.status = OpenStatus::Ok;
    out.store = std::move(store);
    return out;
}

bool SqliteStore::_prepareAll() {
    auto prep = [this](const char* sql, sqlite3_stmt** s) {
        return sqlite3_prepare_v3(_db, sql, -1, SQLITE_PREPARE_PERSISTENT, s, nullptr) == SQLITE_OK;
    };
    return prep("SELECT value FROM kv WHERE key = ?1", &_get) &&
           prep(
               "INSERT INTO kv (key, value) VALUES (?1, ?2) "
               "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
               &_set) &&
           prep("DELETE FROM kv WHERE key = ?1", &_del) && prep("DELETE FROM kv", &_delAll);
}

void SqliteStore::_logFailure(const char* what, const std::string& key) const {
    spdlog::error("store: {} of key '{}' failed in {}: {}", what, key, _file.string(), sqlite3_errmsg(_db));
}

int32_t SqliteStore::getInt(const std::string& key, int32_t def) {
    StmtUse use{_get};
    bindText(_get, 1, key);
    const int rc = sqlite3_step(_get);
    if (rc == SQLITE_ROW) {
        if (sqlite3_column_type(_get, 0) != SQLITE_INTEGER) return def;
        const sqlite3_int64 v = sqlite3_column_int64(_get, 0);
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return def;
        return static_cast<int32_t>(v);
    }
    if (rc != SQLITE_DONE) _logFailure("read", key);
    return def;
}

std::string SqliteStore::getString(const std::string& key, const std::string& def) {
    StmtUse use{_get};
    bindText(_get, 1, key);
    const int rc = sqlite3_step(_get);
    if (rc == SQLITE_ROW) {
        if (sqlite3_column_type(_get, 0) != SQLITE_TEXT) return def;
        const auto* text = static_cast<const char*>(sqlite3_column_blob(_get, 0));
        const int size = sqlite3_column_bytes(_get, 0);
        return text ? std::string(text, static_cast<size_t>(size)) : std::string();
    }
    if (rc != SQLITE_DONE) _logFailure("read", key);
    return def;
}

void SqliteStore::setInt(const std::string& key, int32_t value) {
    StmtUse use{_set};
    bindText(_set, 1, key);
    sqlite3_bind_int64(_set, 2, value);
    if (sqlite3_step(_set) != SQLITE_DONE) _logFailure("write", key);
}

void SqliteStore::setString(const std::string& key, const std::string& value) {
    StmtUse use{_set};
    bindText(_set, 1, key);
    bindText(_set, 2, value);
    if (sqlite3_step(_set) != SQLITE_DONE) _logFailure("write", key);
}

bool SqliteStore::hasKey(const std::string& key) {
    StmtUse use{_get};
    bindText(_get, 1, key);
    const int rc = sqlite3_step(_get);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) _logFailure("read", key);
    return rc == SQLITE_ROW;
}

void SqliteStore::deleteKey(const std::string& key) {
    StmtUse use{_del};
    bindText(_del, 1, key);
    if (sqlite3_step(_del) != SQLITE_DONE) _logFailure("delete", key);
}

void SqliteStore::deleteAll() {
    StmtUse use{_delAll};
    if (sqlite3_step(_delAll) != SQLITE_DONE) _logFailure("delete", "*");
}

}  // namespace tw
