/*
 * Keeps accounts, sessions, records, battle offers, weekly cups and awards in one SQLite file.
 * Changes run as jobs on a single writer with its own connection; lookups outside those jobs
 * borrow a query-only connection from a pool and see what is committed. Calls ending in Then post
 * the same job and hand the outcome to a callback instead of waiting for it. A background thread,
 * woken by commits, copies the log into the database file. Startup order matters: damage check,
 * migration, name keys, writer, then that thread; shutdown stops the thread before the writer.
 */
#include "storage/SqliteStorage.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>

#include "protocol/UnicodeText.h"
#include "protocol/Week.h"
#include "storage/SqliteSchema.h"

namespace tw::server {

namespace {

// The version is the highest row in schema_version, 0 when there is none. Each step commits
// together with its version row, so a crash in the middle leaves neither. A database at version 6
// runs steps[6] and steps[7] and records 7 and 8; one that is up to date skips the loop.
void migrate(SqliteDb& db) {
    db.exec("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)");
    int64_t version = 0;
    {
        // The braces end this query before the steps run: a SELECT still standing on a row keeps
        // its read open, and SQLite refuses to drop a table while one is.
        auto q = db.query("SELECT COALESCE(MAX(version), 0) FROM schema_version");
        if (q.step()) version = q.i64(0);
    }
    const auto& steps = sqliteMigrations();
    for (std::size_t i = static_cast<std::size_t>(version); i < steps.size(); ++i) {
        db.exec("BEGIN IMMEDIATE");
        try {
            db.exec(steps[i]);
            auto q = db.query("INSERT INTO schema_version(version) VALUES(?)");
            q.bind(static_cast<int64_t>(i + 1)).run();
            db.exec("COMMIT");
        } catch (...) {
            db.exec("ROLLBACK");
            throw;
        }
    }
}

// Reads by position, so a query passed here has to list its ten columns in exactly the order of
// userByNameKey and userById.
UserRow readUser(const SqliteQuery& q) {
    UserRow u;
    u.uid = q.i64(0);
    u.userId = q.text(1);
    u.username = q.text(2);
    u.email = q.text(3);
    u.accountType = q.text(4);
    u.avatarUrl = q.text(5);
    u.passwordHash = q.text(6);
    u.userExp = static_cast<int32_t>(q.i64(7));
    // NULL until the first save of the player's data, as createUser inserts only the uid into
    // counters; totalRuby then stays unset, which is not the same as 0.
    if (!q.isNull(8)) u.totalRuby = static_cast<int32_t>(q.i64(8));
    u.lifetimeCups = q.i64(9);
    return u;
}

// Takes the caller's connection rather than a pooled one, so that inside a writer job it also sees
// what that job has changed but not yet committed. An account without a row counts as 0.
int64_t lifetimeCupsOf(SqliteDb& db, int64_t uid) {
    auto q = db.query("SELECT lifetime_cups FROM counters WHERE uid=?");
    q.bind(uid);
    return q.step() ? q.i64(0) : 0;
}

int64_t weeklyCupsOf(SqliteDb& db, int64_t week, int64_t uid) {
    auto q = db.query("SELECT cups FROM weekly_cups WHERE week=? AND uid=?");
    q.bind(week).bind(uid);
    return q.step() ? q.i64(0) : 0;
}

// Columns are rank, cups, user_id, username, avatar_url. With rankInColumn0 false, column 0 is
// ignored and the rank is the row's position, which is right only if the query sorts best first.
std::vector<RankRow> readRankRows(SqliteQuery& q, bool rankInColumn0) {
    std::vector<RankRow> rows;
    while (q.step()) {
        RankRow r;
        r.rank = rankInColumn0 ? static_cast<int32_t>(q.i64(0)) : static_cast<int32_t>(rows.size() + 1);
        r.cups = q.i64(1);
        r.userId = q.text(2);
        r.username = q.text(3);
        r.avatarUrl = q.text(4);
        rows.push_back(std::move(r));
    }
    return rows;
}

// Accounts stored under an older key of their name get today's, unless another account holds
// it (that one keeps the name; the other still logs in by its old key). Only names outside
// printable ASCII can differ.
void rekeyNames(SqliteDb& db) {
    struct Row {
        int64_t uid;
        std::string name, key;
    };
    // All rows are read before the first update, so that the scan does not walk an index whose
    // keys are changing under it.
    std::vector<Row> rows;
    {
        // The pattern matches a key holding at least one character outside the range from space to
        // tilde; plain ASCII names are never loaded.
        auto q = db.query("SELECT uid, username, name_key FROM users WHERE name_key GLOB '*[^ -~]*'");
        while (q.step()) rows.push_back({q.i64(0), q.text(1), q.text(2)});
    }
    if (rows.empty()) return;
    int changed = 0;
    db.exec("BEGIN IMMEDIATE");
    for (const Row& r : rows) {
        const std::string key = userNameKey(r.name);
        if (key == r.key) continue;
        // Looked up inside the transaction, so it sees the updates made earlier in this loop: of
        // two old accounts whose names now give the same key, the first gets it and the second
        // keeps its old one. Without the check the UNIQUE constraint would make the update fail.
        auto taken = db.query("SELECT 1 FROM users WHERE name_key=?");
        taken.bind(key);
        if (taken.step()) continue;
        db.query("UPDATE users SET name_key=? WHERE uid=?").bind(key).bind(r.uid).run();
        ++changed;
    }
    db.exec("COMMIT");
    if (changed > 0) spdlog::info("{} account names given today's key", changed);
}

}  // namespace

// Path of a small file beside the database, so "game.db" gives "game.db.has-accounts". It outlives
// the loss of the database file and is how sqliteStartProblem can tell a lost database from a new
// one.
std::string accountsMarkerPath(const std::string& dbPath) { return dbPath + ".has-accounts"; }

// Returns the reason not to start, or an empty string. Call it before building a SqliteStorage:
// opening the path creates a missing file, and the evidence of the loss would be gone.
std::string sqliteStartProblem(const std::string& dbPath, bool freshDatabase) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const bool exists = fs::exists(dbPath, ec);
    // file_size gives the largest possible number when it fails, so a file that cannot be measured
    // counts as not empty and is left for the open to report on.
    const bool empty = !exists || fs::file_size(dbPath, ec) == 0;
    if (!empty) return {};
    // The marker comes first because the message names only the first trace found.
    const std::vector<std::string> traces = {accountsMarkerPath(dbPath), dbPath + "-wal", dbPath + "-shm"};
    std::vector<std::string> found;
    for (const auto& t : traces) {
        if (fs::exists(t, ec)) found.push_back(t);
    }
    if (found.empty()) return {};
    if (!freshDatabase) {
        return fmt::format(
            "{} is {} but {} shows that it held a database: restore it from a backup, or start "
            "with --fresh-database to begin with no accounts",
            dbPath, exists ? "empty" : "missing", found.front());
    }
    // A log of the lost file must not be replayed into the new one.
    for (const auto& t : found) fs::remove(t, ec);
    return {};
}

// Opens and checks the database on one connection, which then becomes the writer's. The file is
// checked for damage before migrate, so a damaged one is not altered. The names are rekeyed after
// it, because the users table has to exist by then.
SqliteStorage::SqliteStorage(const std::string& path, std::size_t readers, bool bulk)
    : _path(path), _readers(std::max<std::size_t>(1, readers), [path] {
          auto db = std::make_unique<SqliteDb>(path);
          // Makes SQLite refuse changes on pooled connections, so a write put on a reader by
          // mistake fails instead of competing with the writer.
          db->exec("PRAGMA query_only=1");
          return db;
      }) {
    auto db = std::make_unique<SqliteDb>(path);
    {
        auto q = db->query("PRAGMA quick_check");
        // quick_check answers with the single row "ok" or with a row for each problem, so the
        // first row is enough for the verdict and the message.
        std::string verdict = q.step() ? q.text(0) : "no answer";
        if (verdict != "ok") throw StorageError(fmt::format("{} is damaged: {}", path, verdict));
    }
    migrate(*db);
    rekeyNames(*db);
    {
        auto q = db->query("SELECT 1 FROM users LIMIT 1");
        // Puts the marker back for a database that has accounts but lost the marker, or never had
        // one.
        if (q.step()) _markHoldsAccounts();
    }
    if (bulk) {
        // Each commit past 1000 pages of log copies it (no reader holds it back): about 4 MiB.
        db->exec("PRAGMA wal_autocheckpoint=1000");
        db->exec("PRAGMA journal_size_limit=4194304");
    } else {
        // No commit copies the log by itself in this mode; that is left to _checkpointLoop.
        db->exec("PRAGMA wal_autocheckpoint=0");
        // The log file shrinks back to this after it starts over: above the size it starts over
        // at, so that the writer does not cut the file (milliseconds, while every writer waits)
        // each time.
        db->exec("PRAGMA journal_size_limit=268435456");
    }
    _writer = std::make_unique<SqliteWriter>(std::move(db), [this] {
        // Only the first commit after a pass takes the lock: the checkpointer sleeps till then.
        if (!_written.exchange(true)) {
            // The flag is already set here. Taking the mutex before the notify means the
            // checkpointer has either not yet tested its condition, and will see the flag, or is
            // already asleep and gets the wake; without the lock the notify could fall between the
            // two and be lost.
            std::lock_guard lock(_checkpointMutex);
            _checkpointWake.notify_one();
        }
    });
    // Started last, because the loop uses _writer.
    _checkpointer = std::thread([this] { _checkpointLoop(); });
}

// The checkpointer is joined first since its last pass still runs on the writer. The writer goes
// next, by hand, because its commit callback touches _written, the mutex and the wake condition,
// and those have to be alive until its last commit.
SqliteStorage::~SqliteStorage() {
    {
        std::lock_guard lock(_checkpointMutex);
        _stopping = true;
    }
    _checkpointWake.notify_one();
    _checkpointer.join();
    // Whatever is still handed over is written now, while what its commits touch still exists.
    _writer.reset();
}

void SqliteStorage::_checkpointLoop() {
    // The writer never checkpoints (its commits never wait for a disk flush). This thread copies
    // committed pages into the database without blocking anyone (PASSIVE); once the log is long,
    // it finishes the copy while holding writers back for a moment (RESTART), so that the log
    // starts over instead of growing. Writers then wait for a few milliseconds of disk flushes:
    // a longer log makes that rarer, but lookups in it a little slower.
    constexpr int kRestartFrames = 32768;  // 128 MiB of 4 KiB pages
    // In log frames, one page each: once a pass sees fewer new frames than this, the rest is
    // little enough to copy while writers wait.
    constexpr int kLeftToCopy = 512;
    std::unique_ptr<SqliteDb> db;
    std::unique_lock lock(_checkpointMutex);
    for (;;) {
        // Asleep while nothing is written; then a pass at most every 100 ms while writes come.
        _checkpointWake.wait(lock, [this] { return _stopping || _written.load(); });
        // Gathers the commits of up to 100 ms into one pass. Only a stop ends the wait early.
        _checkpointWake.wait_for(lock, std::chrono::milliseconds(100), [this] { return _stopping; });
        // Cleared before the copy, not after: a commit that lands during the pass sets it again
        // and gets a pass of its own.
        _written = false;
        // Taken under the lock, so that a stop requested during this pass still gets one full pass
        // after it.
        const bool last = _stopping;
        lock.unlock();
        try {
            // Opened on this thread at the first pass, and again after a failure has dropped it.
            if (!db) db = std::make_unique<SqliteDb>(_path);
            int logFrames = 0;
            int copied = 0;
            db->checkpoint(SQLITE_CHECKPOINT_PASSIVE, logFrames, copied);
            // At shutdown a log of any length is finished off, not just a long one.
            if (logFrames > kRestartFrames || (last && logFrames > 0)) {
                // Writers also wait for the copy of what came since the last pass: copy without
                // holding anyone back until little comes during a pass.
                for (int pass = 0; pass < 4; ++pass) {
                    const int seen = logFrames;
                    db->checkpoint(SQLITE_CHECKPOINT_PASSIVE, logFrames, copied);
                    // With 33000 frames seen and 33900 after the copy, 900 came in meanwhile, so
                    // it copies again; at 34100 only 200 came and the loop ends. Four passes are
                    // the limit, or a steady stream of writes could keep it here.
                    if (logFrames - seen < kLeftToCopy) break;  // little came during the last copy
                }
                const auto started = std::chrono::steady_clock::now();
                // On the writer's own connection between two batches: no writer to wait for.
                _writer->runBetweenBatches(
                    [&](SqliteDb& w) { w.checkpoint(SQLITE_CHECKPOINT_RESTART, logFrames, copied); });
                spdlog::debug("sqlite log started over after {} frames in {} us", logFrames,
                              std::chrono::duration_cast<std::chrono::microseconds>(
                                  std::chrono::steady_clock::now() - started)
                                  .count());
            }
        } catch (const std::exception& e) {
            spdlog::warn("sqlite checkpoint: {}", e.what());
            db.reset();
            // Lets the next wait through at once, so the retry comes about 100 ms later even if
            // nothing more is written. After a stop there is no retry.
            _written = true;  // tried again at the next round
        }
        lock.lock();
        if (last) break;
    }
}

// The flag saves createUser a look at the disk for each new account once the marker has been dealt
// with.
void SqliteStorage::_markHoldsAccounts() {
    _markedAccounts = true;
    const std::string marker = accountsMarkerPath(_path);
    if (std::filesystem::exists(marker)) return;
    std::ofstream(marker) << "This data directory's database holds accounts.\n";
}

// Uses a pooled reader only, so it tells nothing about the writer; probe covers that.
void SqliteStorage::ping() {
    auto db = _readers.acquire();
    db->query("SELECT 1").run();
}

// Sends a value through the whole path: written by the writer, then read back on another
// connection, which sees it only once it is committed. The table keeps a single row, id 1,
// overwritten each time.
void SqliteStorage::probe(int64_t now) {
    _writer->run([&](SqliteDb& db) {
        db.query("INSERT INTO health_probe(id, at) VALUES(1, ?) ON CONFLICT(id) DO UPDATE SET at=excluded.at")
            .bind(now)
            .run();
    });
    auto db = _readers.acquire();
    {
        auto q = db->query("SELECT at FROM health_probe WHERE id=1");
        if (!q.step() || q.i64(0) != now) throw StorageError("the probe row did not read back");
    }
    // The results are thrown away; what counts is that both tables can be read without an error.
    db->query("SELECT uid FROM users ORDER BY uid DESC LIMIT 1").run();
    db->query("SELECT uid FROM sessions LIMIT 1").run();
}

// Both checks run in the same writer job as the insert, so no other registration can slip in
// between. They turn what would be a UNIQUE failure into a status; when name and id are both
// taken, the name is reported.
CreateUserResult SqliteStorage::createUser(const NewUser& u) {
    CreateUserResult result;
    _writer->run([&](SqliteDb& db) {
        {
            auto q = db.query("SELECT 1 FROM users WHERE name_key=?");
            q.bind(u.nameKey);
            if (q.step()) {
                result.status = CreateUserStatus::NameTaken;
                return;
            }
        }
        {
            auto q = db.query("SELECT 1 FROM users WHERE user_id=?");
            q.bind(u.userId);
            if (q.step()) {
                result.status = CreateUserStatus::IdTaken;
                return;
            }
        }
        db.query(
              "INSERT INTO users(user_id, username, name_key, email, password_hash, account_type, platform, "
              "is_bot, created_at) VALUES(?,?,?,?,?,?,?,?,?)")
            .bind(u.userId)
            .bind(u.username)
            .bind(u.nameKey)
            .bind(u.email)
            .bind(u.passwordHash)
            .bind(u.accountType)
            .bind(u.platform)
            .bind(int64_t{u.isBot ? 1 : 0})
            .bind(u.createdAt)
            .run();
        result.status = CreateUserStatus::Created;
        // uid is the table's INTEGER PRIMARY KEY and so the rowid SQLite has just given out.
        result.uid = db.lastInsertRowid();
        // Every account needs this row. The user lookups join counters, and _saveRecord takes the
        // owner from it: without it the account could not be found and its records would be
        // refused.
        db.query("INSERT INTO counters(uid) VALUES(?)").bind(result.uid).run();
    });
    // Done after the job, so the marker does not appear for an account that was refused.
    if (result.status == CreateUserStatus::Created && !_markedAccounts) _markHoldsAccounts();
    return result;
}

// The statement cache is keyed by address, so sql has to be a string literal. It takes one text
// parameter and returns the columns readUser expects.
std::optional<UserRow> SqliteStorage::_userWhere(const char* sql, const std::string& key) {
    auto db = _readers.acquire();
    // Declared after db and so destroyed before it: the statement is reset while this call still
    // holds the connection. The other lookups rely on the same order.
    auto q = db->query(sql);
    q.bind(key);
    if (!q.step()) return std::nullopt;
    return readUser(q);
}

std::optional<UserRow> SqliteStorage::userByNameKey(const std::string& nameKey) {
    return _userWhere(
        "SELECT u.uid, u.user_id, u.username, u.email, u.account_type, u.avatar_url, u.password_hash, "
        "c.user_exp, c.total_ruby, c.lifetime_cups FROM users u JOIN counters c ON c.uid=u.uid "
        "WHERE u.name_key=?",
        nameKey);
}

std::optional<UserRow> SqliteStorage::userById(const std::string& userId) {
    return _userWhere(
        "SELECT u.uid, u.user_id, u.username, u.email, u.account_type, u.avatar_url, u.password_hash, "
        "c.user_exp, c.total_ruby, c.lifetime_cups FROM users u JOIN counters c ON c.uid=u.uid "
        "WHERE u.user_id=?",
        userId);
}

// An unknown uid changes no row and is not reported.
void SqliteStorage::setPasswordHash(int64_t uid, const std::string& hash) {
    _writer->run([&](SqliteDb& db) {
        db.query("UPDATE users SET password_hash=? WHERE uid=?").bind(hash).bind(uid).run();
    });
}

void SqliteStorage::saveUserData(int64_t uid, int32_t totalRuby, int32_t userExp,
                                 const std::optional<std::string>& avatarUrl,
                                 const std::optional<std::string>& userData) {
    _writer->run([&](SqliteDb& db) { _saveUserData(db, uid, totalRuby, userExp, avatarUrl, userData); });
}

void SqliteStorage::saveUserDataThen(int64_t uid, int32_t totalRuby, int32_t userExp,
                                     const std::optional<std::string>& avatarUrl,
                                     const std::optional<std::string>& userData, Then<bool> then) {
    // Captures by value, because the job may run after this call has returned and the caller's
    // strings are gone. The callback gets true when there was no error.
    _writer->post([=](SqliteDb& db) { _saveUserData(db, uid, totalRuby, userExp, avatarUrl, userData); },
                  [then = std::move(then)](std::exception_ptr error) { then(!error, error); });
}

// Runs inside a writer job, so progress, counters and avatar change together. An unset userData or
// avatarUrl leaves the stored value alone.
void SqliteStorage::_saveUserData(SqliteDb& db, int64_t uid, int32_t totalRuby, int32_t userExp,
                                  const std::optional<std::string>& avatarUrl,
                                  const std::optional<std::string>& userData) {
    if (userData) {
        db.query("INSERT INTO progress(uid, user_data) VALUES(?,?) "
                 "ON CONFLICT(uid) DO UPDATE SET user_data=excluded.user_data")
            .bind(uid)
            .bind(*userData)
            .run();
    }
    // Sets the totals, it does not add to them. lifetime_cups is left out because only _addCups
    // moves it. The user_exp stored here is what _saveRecord copies into the player's next
    // records.
    db.query("UPDATE counters SET total_ruby=?, user_exp=? WHERE uid=?")
        .bind(int64_t{totalRuby})
        .bind(int64_t{userExp})
        .bind(uid)
        .run();
    // The avatar is in the wide row: written only when it changes.
    if (avatarUrl) {
        db.query("UPDATE users SET avatar_url=? WHERE uid=? AND avatar_url<>?")
            .bind(*avatarUrl)
            .bind(uid)
            .bind(*avatarUrl)
            .run();
    }
}

// nullopt means nothing was ever saved, which differs from a saved empty text.
std::optional<std::string> SqliteStorage::userProgress(int64_t uid) {
    auto db = _readers.acquire();
    auto q = db->query("SELECT user_data FROM progress WHERE uid=?");
    q.bind(uid);
    if (!q.step()) return std::nullopt;
    return q.text(0);
}

// Drops the user's expired sessions, adds the new one, then keeps the keepPerUser that expire
// last. With 3 to keep and sessions ending at 100, 200, 300 and a new one at 400, the one at 100
// goes. Only digests cut by this limit are returned, not the expired ones. The new session is
// ranked like the others, so it can itself be cut if it ends sooner.
std::vector<std::string> SqliteStorage::addSession(const std::string& digest, int64_t uid, int64_t expiresAt,
                                                  int64_t now, int keepPerUser, int64_t createdMicros) {
    std::vector<std::string> trimmed;
    _writer->run([&](SqliteDb& db) {
        // Starts from empty on each run of the job, so that running it again would not list a
        // digest twice.
        trimmed.clear();
        db.query("DELETE FROM sessions WHERE uid=? AND expires_at<=?").bind(uid).bind(now).run();
        db.query("INSERT INTO sessions(token_digest, uid, expires_at, created_at) VALUES(?,?,?,?)")
            .bind(digest)
            .bind(uid)
            .bind(expiresAt)
            .bind(createdMicros)
            .run();
        // Sessions that end at the same moment are ordered by creation time, then by digest, so
        // the choice does not depend on the order of rows.
        auto q = db.query(
            "DELETE FROM sessions WHERE uid=? AND token_digest NOT IN "
            "(SELECT token_digest FROM sessions WHERE uid=? "
            "ORDER BY expires_at DESC, created_at DESC, token_digest LIMIT ?) RETURNING token_digest");
        q.bind(uid).bind(uid).bind(int64_t{keepPerUser});
        while (q.step()) trimmed.push_back(q.text(0));
    });
    return trimmed;
}

// Needs the owner as well as the digest: a digest that belongs to another uid deletes nothing and
// gives false.
bool SqliteStorage::endSession(const std::string& digest, int64_t uid) {
    bool ended = false;
    _writer->run([&](SqliteDb& db) {
        db.query("DELETE FROM sessions WHERE token_digest=? AND uid=?").bind(digest).bind(uid).run();
        ended = db.changes() > 0;
    });
    return ended;
}

std::optional<SessionRow> SqliteStorage::sessionFor(const std::string& digest, const std::string& userId,
                                                    int64_t now) {
    auto db = _readers.acquire();
    // A session counts as over at the very second it expires, even while its row is still there;
    // addSession deletes with the matching condition, expires_at<=now.
    auto q = db->query(
        "SELECT s.uid, s.expires_at FROM sessions s JOIN users u ON u.uid=s.uid "
        "WHERE s.token_digest=? AND u.user_id=? AND s.expires_at>?");
    q.bind(digest).bind(userId).bind(now);
    if (!q.step()) return std::nullopt;
    return SessionRow{q.i64(0), q.i64(1)};
}

void SqliteStorage::extendSession(const std::string& digest, int64_t expiresAt) {
    _writer->run([&](SqliteDb& db) {
        // Only ever moves the expiry later, so extensions that arrive out of order cannot shorten
        // a session.
        db.query("UPDATE sessions SET expires_at=? WHERE token_digest=? AND expires_at<?")
            .bind(expiresAt)
            .bind(digest)
            .bind(expiresAt)
            .run();
    });
}

SavedRecord SqliteStorage::saveRecord(const NewRecord& r, int64_t nowMicros) {
    SavedRecord out;
    _writer->run([&](SqliteDb& db) { _saveRecord(db, r, nowMicros, out); });
    return out;
}

void SqliteStorage::saveRecordThen(const NewRecord& r, int64_t nowMicros, Then<SavedRecord> then) {
    // Shared by the job and the callback, since both can run after this call has returned.
    auto out = std::make_shared<SavedRecord>();
    _writer->post([this, r, nowMicros, out](SqliteDb& db) { _saveRecord(db, r, nowMicros, *out); },
                  [out, then = std::move(then)](std::exception_ptr error) { then(std::move(*out), error); });
}

// Stores a record and, for a battle, spends its offer and books its cups, all in one job. A
// refused battle returns early with a flag in out and no record. The order of checks decides the
// answer: a retry first, then a spent offer, then overlapping time.
void SqliteStorage::_saveRecord(SqliteDb& db, const NewRecord& r, int64_t nowMicros, SavedRecord& out) {
    out = SavedRecord{};
    const BattleUpload* b = r.battle ? &*r.battle : nullptr;
    if (b) {
        // Found before the retry check, because the repeated answer also reports the week's cups.
        out.week = _openWeek(db, nowMicros);
        // The cups are the totals as they stand now: if another battle was stored since the first
        // upload, the retry sees its cups too.
        auto answerAsBefore = [&](int64_t id) {
            out.recordId = id;
            out.duplicate = true;
            out.weeklyCups = weeklyCupsOf(db, out.week, r.uid);
            out.lifetimeCups = lifetimeCupsOf(db, r.uid);
        };
        // A retried battle answers as before (its offer is part of its digest).
        {
            auto q =
                db.query("SELECT id FROM records WHERE uid=? AND digest=? AND battle_result IS NOT NULL");
            q.bind(r.uid).bind(r.digest);
            if (q.step()) {
                answerAsBefore(q.i64(0));
                return;
            }
        }
        // Another upload on an offer already played: nothing.
        if (b->offerId != 0) {
            // Comes before the overlap check, since the battle that spent this offer may cover the
            // same time and the upload would then be reported as an overlap.
            auto q = db.query("SELECT 1 FROM battle_offers WHERE id=? AND state=0");
            q.bind(b->offerId);
            if (!q.step()) {
                out.noTicket = true;
                return;
            }
        }
        if (b->checkOverlap) {
            // Spans that only touch do not overlap. Against a stored 100 to 200, a new 200 to 300
            // passes because 200>200 is false, while 150 to 250 is refused because 200>150 and
            // 100<250.
            auto q = db.query(
                "SELECT 1 FROM records WHERE uid=? AND span_to IS NOT NULL AND span_to>? AND span_from<? "
                "LIMIT 1");
            q.bind(r.uid).bind(b->spanFrom).bind(b->spanTo);
            if (q.step()) {
                out.overlaps = true;
                return;
            }
        }
        // A new battle spends its offer, or nothing is stored.
        if (b->offerId != 0) {
            // Tests everything again in the update itself: the offer has to belong to this player,
            // name this record and board, be open and not be too old. A mismatch changes no row
            // and ends as noTicket below.
            db.query(
                  "UPDATE battle_offers SET state=1 WHERE id=? AND uid=? AND record_id=? AND board=? AND "
                  "state=0 AND issued_at>=?")
                .bind(b->offerId)
                .bind(r.uid)
                .bind(b->opponentRecordId)
                .bind(int64_t{r.board})
                .bind(b->ticketsIssuedFrom)
                .run();
        } else {
            // An upload that names no offer spends the newest open one that fits, the same one
            // openOffer would return.
            db.query(
                  "UPDATE battle_offers SET state=1 WHERE id=(SELECT id FROM battle_offers WHERE uid=? AND "
                  "record_id=? AND board=? AND state=0 AND issued_at>=? ORDER BY id DESC LIMIT 1)")
                .bind(r.uid)
                .bind(b->opponentRecordId)
                .bind(int64_t{r.board})
                .bind(b->ticketsIssuedFrom)
                .run();
        }
        if (db.changes() != 1) {
            out.noTicket = true;
            return;
        }
    }
    {
        // Selecting from counters copies the owner's present user_exp into the record in the same
        // statement, and inserts nothing for an unknown uid. shuffle becomes a random number from
        // 0 to 999999999, by which ownerRecord and opponentCandidates pick among records.
        auto q = db.query(
            "INSERT INTO records(uid, board, score, owner_exp, shuffle, replay, digest, created_at, "
            "battle_result, battle_cups, opponent_record_id, week, deal_seed, offer_id, span_from, span_to) "
            "SELECT uid, ?, ?, user_exp, abs(random() % 1000000000), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ? "
            "FROM counters WHERE uid=? RETURNING id");
        q.bind(int64_t{r.board})
            .bind(int64_t{r.score})
            .bind(r.replay)
            .bind(r.digest)
            .bind(nowMicros / 1'000'000);
        // Parameters are bound by position, so both branches of each choice here have to fill the
        // same number of places.
        if (b) {
            q.bind(b->result).bind(int64_t{b->cups}).bind(b->opponentRecordId).bind(out.week);
        } else {
            // A NULL battle_result keeps the record out of the unique index on digests, so the
            // same plain record can be stored twice.
            q.bindNull().bindNull().bindNull().bindNull();
        }
        if (r.dealSeed) {
            q.bind(*r.dealSeed);
        } else {
            q.bindNull();
        }
        if (b && b->offerId != 0) {
            q.bind(b->offerId);
        } else {
            // NULL rather than 0: the unique index on offer_id skips NULL, but a second battle
            // with 0 would collide with the first.
            q.bindNull();
        }
        if (b && b->checkOverlap) {
            q.bind(b->spanFrom).bind(b->spanTo);
        } else {
            // A battle whose span was not checked stores none, and so never blocks a later one.
            q.bindNull().bindNull();
        }
        q.bind(r.uid);
        if (!q.step()) throw StorageError("record owner is missing");
        out.recordId = q.i64(0);
    }
    if (!b) return;
    _addCups(db, out.week, r.uid, b->cups, nowMicros, &out.weeklyCups, &out.lifetimeCups);
}

// Adds cups to the week's row and to the lifetime total; cups may be negative. A row of 10 with a
// forfeit of -2 becomes 8, and a player without a row starts at -2. reached_at moves with each
// change, as finalizeWeek breaks ties in favour of the earlier time. weekly and lifetime may be
// null.
void SqliteStorage::_addCups(SqliteDb& db, int64_t week, int64_t uid, int64_t cups, int64_t nowMicros,
                             int64_t* weekly, int64_t* lifetime) {
    {
        auto q = db.query(
            "INSERT INTO weekly_cups(week, uid, cups, reached_at) VALUES(?,?,?,?) "
            "ON CONFLICT(week, uid) DO UPDATE SET cups=cups+excluded.cups, "
            "reached_at=excluded.reached_at "
            "RETURNING cups");
        q.bind(week).bind(uid).bind(cups).bind(nowMicros);
        // step() has to stay on the left: it is what runs the statement, so testing the pointer
        // first would skip the write for callers that pass null.
        if (q.step() && weekly) *weekly = q.i64(0);
    }
    {
        auto q = db.query("UPDATE counters SET lifetime_cups=lifetime_cups+? WHERE uid=? RETURNING lifetime_cups");
        q.bind(cups).bind(uid);
        if (q.step() && lifetime) *lifetime = q.i64(0);
    }
}

int64_t SqliteStorage::issueOffer(int64_t uid, int64_t recordId, int64_t ownerUid, int32_t board, int64_t seed,
                                  int64_t now) {
    int64_t id = 0;
    _writer->run([&](SqliteDb& db) { id = _issueOffer(db, uid, recordId, ownerUid, board, seed, now); });
    return id;
}

void SqliteStorage::issueOfferThen(int64_t uid, int64_t recordId, int64_t ownerUid, int32_t board, int64_t seed,
                                   int64_t now, Then<int64_t> then) {
    auto id = std::make_shared<int64_t>(0);
    _writer->post([=](SqliteDb& db) { *id = _issueOffer(db, uid, recordId, ownerUid, board, seed, now); },
                  [id, then = std::move(then)](std::exception_ptr error) { then(*id, error); });
}

// state and forfeit are left to the column defaults, 0 for open and -2 cups for letting it lapse.
int64_t SqliteStorage::_issueOffer(SqliteDb& db, int64_t uid, int64_t recordId, int64_t ownerUid, int32_t board,
                                   int64_t seed, int64_t now) {
    auto q = db.query(
        "INSERT INTO battle_offers(uid, record_id, board, seed, issued_at, owner_uid) VALUES(?,?,?,?,?,?) "
        "RETURNING id");
    q.bind(uid).bind(recordId).bind(int64_t{board}).bind(seed).bind(now).bind(ownerUid);
    if (!q.step()) throw StorageError("offer not stored");
    const int64_t id = q.i64(0);
    // Offers played or lapsed days ago are kept no longer (the newest few name recent
    // opponents); pruned at every so many offers, which keeps it off most answers.
    if (id % kPruneOffersEvery == 0) {
        // Open offers stay whatever their age, because lapseOffers still has to charge for them.
        db.query("DELETE FROM battle_offers WHERE uid=? AND state<>0 AND issued_at<?")
            .bind(uid)
            .bind(now - kFinishedOfferSeconds)
            .run();
    }
    return id;
}

namespace {

// Both offer and openOffer list their columns in this order.
BattleOffer readOffer(const SqliteQuery& q) {
    BattleOffer o;
    o.id = q.i64(0);
    o.uid = q.i64(1);
    o.recordId = q.i64(2);
    o.board = static_cast<int32_t>(q.i64(3));
    o.seed = q.i64(4);
    o.issuedAt = q.i64(5);
    o.state = static_cast<int>(q.i64(6));
    return o;
}

}  // namespace

// Returns the offer in whatever state it is; the caller has to look at state.
std::optional<BattleOffer> SqliteStorage::offer(int64_t offerId) {
    auto db = _readers.acquire();
    auto q = db->query("SELECT id, uid, record_id, board, seed, issued_at, state FROM battle_offers WHERE id=?");
    q.bind(offerId);
    if (!q.step()) return std::nullopt;
    return readOffer(q);
}

// The newest open offer for this record and board, issued at or after from. lapseOffers takes
// those strictly before its limit, so with the same limit an offer falls under exactly one of
// them.
std::optional<BattleOffer> SqliteStorage::openOffer(int64_t uid, int64_t recordId, int32_t board, int64_t from) {
    auto db = _readers.acquire();
    auto q = db->query(
        "SELECT id, uid, record_id, board, seed, issued_at, state FROM battle_offers WHERE uid=? AND "
        "record_id=? AND board=? AND state=0 AND issued_at>=? ORDER BY id DESC LIMIT 1");
    q.bind(uid).bind(recordId).bind(int64_t{board}).bind(from);
    if (!q.step()) return std::nullopt;
    return readOffer(q);
}

// Turns open offers issued before the limit into losses and returns how many lapsed. A uid of 0
// means all players. An offer played between the first read and the job is not charged, because
// the update tests state=0 again.
int SqliteStorage::lapseOffers(int64_t uid, int64_t before, int64_t nowMicros) {
    // Most calls find nothing: a read first, the writer only when something lapses.
    {
        // The braces give the reader back before the call waits for the writer.
        auto db = _readers.acquire();
        auto q = uid != 0 ? db->query("SELECT 1 FROM battle_offers WHERE uid=? AND state=0 AND issued_at<? LIMIT 1")
                          : db->query("SELECT 1 FROM battle_offers WHERE state=0 AND issued_at<? LIMIT 1");
        if (uid != 0) q.bind(uid);
        q.bind(before);
        if (!q.step()) return 0;
    }
    int lapsed = 0;
    _writer->run([&](SqliteDb& db) {
        lapsed = 0;
        struct Lapsed {
            int64_t uid, issuedAt, forfeit;
        };
        // Collected first, so the update has finished before the loop writes cups through the same
        // connection.
        std::vector<Lapsed> rows;
        {
            auto q = uid != 0 ? db.query(
                                    "UPDATE battle_offers SET state=2 WHERE uid=? AND state=0 AND issued_at<? "
                                    "RETURNING uid, issued_at, forfeit")
                              : db.query(
                                    "UPDATE battle_offers SET state=2 WHERE state=0 AND issued_at<? "
                                    "RETURNING uid, issued_at, forfeit");
            if (uid != 0) q.bind(uid);
            q.bind(before);
            while (q.step()) rows.push_back({q.i64(0), q.i64(1), q.i64(2)});
        }
        for (const Lapsed& l : rows) {
            ++lapsed;
            // Offers made from old tickets have forfeit 0: they count as lapsed but leave cups and
            // reached_at untouched.
            if (l.forfeit == 0) continue;
            // The week it was offered in, unless that one is summed up already.
            const int64_t week = _openWeek(db, std::max(l.issuedAt * 1'000'000, int64_t{0}));
            // The cups go to the week of the offer, but reached_at is the time of the lapse.
            _addCups(db, week, l.uid, l.forfeit, nowMicros, nullptr, nullptr);
        }
    });
    return lapsed;
}

// One row for each owner with a visible scoring record on the board, with the lowest experience
// among the records that fall in the range; both ends are included. There is no ORDER BY, so when
// more owners fit than limit allows, which ones come back is not defined.
std::vector<OpponentOwner> SqliteStorage::opponentOwners(int32_t board, int64_t excludeUid, int32_t expLo,
                                                         int32_t expHi, int limit) {
    std::vector<OpponentOwner> out;
    auto db = _readers.acquire();
    auto q = db->query(
        // The matching index holds every column read: no visit to the records' rows (the planner
        // would rather walk the owners' index for the grouping and read every row of the board).
        "SELECT uid, MIN(owner_exp) FROM records INDEXED BY records_for_matching WHERE board=? AND score>0 "
        "AND hidden=0 AND owner_exp BETWEEN ? AND ? AND uid<>? GROUP BY uid LIMIT ?");
    q.bind(int64_t{board}).bind(int64_t{expLo}).bind(int64_t{expHi}).bind(excludeUid).bind(int64_t{limit});
    while (q.step()) out.push_back({q.i64(0), static_cast<int32_t>(q.i64(1))});
    return out;
}

// Newest offer first, and an owner met twice is listed twice. Offers older than the owner_uid
// column have NULL there, so their owner is looked up through the record.
std::vector<int64_t> SqliteStorage::recentOpponents(int64_t uid, int limit) {
    std::vector<int64_t> out;
    auto db = _readers.acquire();
    auto q = db->query(
        "SELECT COALESCE(o.owner_uid, (SELECT r.uid FROM records r WHERE r.id=o.record_id)) FROM battle_offers o "
        "WHERE o.uid=? ORDER BY o.id DESC LIMIT ?");
    q.bind(uid).bind(int64_t{limit});
    while (q.step()) out.push_back(q.i64(0));
    return out;
}

// Picks the owner's first record at or above shuffle, and starts again from 0 if there is none.
// With records at 100 and 500, a start of 300 gives 500; a start of 600 finds nothing in the first
// round and gives 100 in the second.
std::optional<int64_t> SqliteStorage::ownerRecord(int32_t board, int64_t uid, int64_t shuffle) {
    auto db = _readers.acquire();
    for (const char* sql : {"SELECT id FROM records WHERE board=? AND uid=? AND score>0 AND hidden=0 AND shuffle>=? "
                            "ORDER BY shuffle LIMIT 1",
                            "SELECT id FROM records WHERE board=? AND uid=? AND score>0 AND hidden=0 AND shuffle>=? "
                            "ORDER BY shuffle LIMIT 1"}) {
        auto q = db->query(sql);
        q.bind(int64_t{board}).bind(uid).bind(shuffle);
        if (q.step()) return q.i64(0);
        shuffle = 0;  // wrap around
    }
    return std::nullopt;
}

// Takes the record out of matching, where the queries ask for hidden=0. The row stays, and
// opponentRecord still returns it by id.
void SqliteStorage::hideRecord(int64_t recordId) {
    _writer->run(
        [&](SqliteDb& db) { db.query("UPDATE records SET hidden=1 WHERE id=?").bind(recordId).run(); });
}

// The week a battle's cups go to: the week of `now`, unless it was summed up already (a clock
// behind the one that summed it up), then the next open one. Runs on the writer thread only,
// which is also where weeks are summed up, so the last open week found stays valid until then.
int64_t SqliteStorage::_openWeek(SqliteDb& db, int64_t nowMicros) {
    // For example, if week 10 is already summed up, the loop below moves on to 11 and stops there
    // if that one is open.
    int64_t week = weekIndexAt(nowMicros / 1'000'000);
    if (week == _knownOpenWeek) return week;
    for (;;) {
        // The row has to exist for the week to be summed up at all: weeksToFinalize lists only
        // weeks with a row, and finalizeWeek updates one.
        db.query("INSERT OR IGNORE INTO weeks(week) VALUES(?)").bind(week).run();
        auto q = db.query("SELECT finalized FROM weeks WHERE week=?");
        q.bind(week);
        if (!q.step() || q.i64(0) == 0) break;
        ++week;
    }
    _knownOpenWeek = week;
    return week;
}

// Walks outward from the point (exp, tieStart) in the order of experience, then shuffle: first up
// to perSide records upward, then as many downward, each half nearest first. The halves cannot
// share a record: with exp 50 and tieStart 400, a record at (50, 400) is in the first and one at
// (50, 399) in the second. An owner with several records can appear more than once.
std::vector<OpponentCandidate> SqliteStorage::opponentCandidates(int32_t board, int64_t excludeUid,
                                                                 int32_t exp, int64_t tieStart, int perSide) {
    const int64_t shuffle = tieStart;
    std::vector<OpponentCandidate> out;
    auto db = _readers.acquire();
    {
        auto q = db->query(
            "SELECT id, owner_exp FROM records WHERE board=? AND score>0 AND hidden=0 "
            "AND (owner_exp, shuffle) >= (?, ?) "
            "AND uid<>? ORDER BY owner_exp, shuffle LIMIT ?");
        q.bind(int64_t{board}).bind(int64_t{exp}).bind(shuffle).bind(excludeUid).bind(int64_t{perSide});
        while (q.step()) out.push_back({q.i64(0), static_cast<int32_t>(q.i64(1))});
    }
    {
        auto q = db->query(
            "SELECT id, owner_exp FROM records WHERE board=? AND score>0 AND hidden=0 "
            "AND (owner_exp, shuffle) < (?, ?) "
            "AND uid<>? ORDER BY owner_exp DESC, shuffle DESC LIMIT ?");
        q.bind(int64_t{board}).bind(int64_t{exp}).bind(shuffle).bind(excludeUid).bind(int64_t{perSide});
        while (q.step()) out.push_back({q.i64(0), static_cast<int32_t>(q.i64(1))});
    }
    return out;
}

// Name, avatar and experience are the owner's present ones, not those from when the record was
// made. dealSeed stays unset for a record stored without a seed.
std::optional<OpponentRecord> SqliteStorage::opponentRecord(int64_t recordId) {
    auto db = _readers.acquire();
    auto q = db->query(
        "SELECT r.id, r.board, r.replay, u.user_id, u.username, u.avatar_url, c.user_exp, r.deal_seed, r.uid "
        "FROM records r JOIN users u ON u.uid=r.uid JOIN counters c ON c.uid=r.uid WHERE r.id=?");
    q.bind(recordId);
    if (!q.step()) return std::nullopt;
    OpponentRecord o;
    o.recordId = q.i64(0);
    o.board = static_cast<int32_t>(q.i64(1));
    o.replay = q.text(2);
    o.userId = q.text(3);
    o.username = q.text(4);
    o.avatarUrl = q.text(5);
    o.userExp = static_cast<int32_t>(q.i64(6));
    if (!q.isNull(7)) o.dealSeed = q.i64(7);
    o.ownerUid = q.i64(8);
    return o;
}

Standing SqliteStorage::standing(int64_t week, int64_t uid) {
    auto db = _readers.acquire();
    auto q = db->query("SELECT cups, reached_at FROM weekly_cups WHERE week=? AND uid=?");
    q.bind(week).bind(uid);
    // A player without a row in that week gets zeros rather than an error.
    Standing s{uid, 0, 0};
    if (q.step()) {
        s.cups = q.i64(0);
        s.reachedAt = q.i64(1);
    }
    return s;
}

std::vector<Standing> SqliteStorage::rankedStandings(int64_t week, int64_t minCups) {
    std::vector<Standing> out;
    {
        auto db = _readers.acquire();
        auto q = db->query("SELECT uid, cups, reached_at FROM weekly_cups WHERE week=? AND cups>=?");
        q.bind(week).bind(minCups);
        while (q.step()) out.push_back({q.i64(0), q.i64(1), q.i64(2)});
    }
    // Sorted after the reader has been given back. This order has to agree with the ORDER BY in
    // finalizeWeek, or the final ranks would differ from the ones shown during the week.
    sortByRank(out);
    return out;
}

// Expects the standings sorted best first, as the rank is the position in the result. An account
// that is not found is skipped without leaving a gap: of three standings with the second missing,
// the third gets rank 2.
std::vector<RankRow> SqliteStorage::rankRows(const std::vector<Standing>& standings) {
    std::vector<RankRow> rows;
    auto db = _readers.acquire();
    for (const Standing& s : standings) {
        auto q = db->query("SELECT user_id, username, avatar_url FROM users WHERE uid=?");
        q.bind(s.uid);
        if (!q.step()) continue;
        rows.push_back({static_cast<int32_t>(rows.size() + 1), q.text(0), q.text(1), q.text(2), s.cups});
    }
    return rows;
}

// Oldest first, and beforeWeek itself is not included.
std::vector<int64_t> SqliteStorage::weeksToFinalize(int64_t beforeWeek) {
    auto db = _readers.acquire();
    auto q = db->query("SELECT week FROM weeks WHERE week<? AND finalized=0 ORDER BY week");
    q.bind(beforeWeek);
    std::vector<int64_t> out;
    while (q.step()) out.push_back(q.i64(0));
    return out;
}

// Sums up a week once: it fixes the top ranks in week_results and creates the awards. Returns
// false, having changed nothing, when the week was already summed up or has no row.
bool SqliteStorage::finalizeWeek(int64_t week, int64_t minCups, const RewardTable& rewards, int topCount,
                                 int64_t now) {
    bool claimed = false;
    _writer->run([&](SqliteDb& db) {
        // The update is the claim: finalized=0 in its condition lets just one call change the row.
        db.query("UPDATE weeks SET finalized=1, finalized_at=? WHERE week=? AND finalized=0")
            .bind(now)
            .bind(week)
            .run();
        claimed = db.changes() == 1;
        if (!claimed) return;
        // Forgets the cached week, or _openWeek would go on sending cups to a week that is closed.
        if (week == _knownOpenWeek) _knownOpenWeek = INT64_MIN;
        // Reads as far as the longer of the two lists. With topCount 10 and rewards down to rank
        // 50, 50 players are read, 10 get a result row, and all those with a reward above 0 get an
        // award.
        const int64_t depth = std::max<int64_t>(topCount, rewards.lastRewardedRank());
        std::vector<std::pair<int64_t, int64_t>> ranked;  // uid, cups
        {
            auto q = db.query(
                "SELECT uid, cups FROM weekly_cups WHERE week=? AND cups>=? "
                "ORDER BY cups DESC, reached_at, uid LIMIT ?");
            q.bind(week).bind(minCups).bind(depth);
            while (q.step()) ranked.emplace_back(q.i64(0), q.i64(1));
        }
        for (std::size_t i = 0; i < ranked.size(); ++i) {
            const auto rank = static_cast<int32_t>(i + 1);
            if (rank <= topCount) {
                db.query("INSERT INTO week_results(week, rank, uid, cups) VALUES(?,?,?,?)")
                    .bind(week)
                    .bind(int64_t{rank})
                    .bind(ranked[i].first)
                    .bind(ranked[i].second)
                    .run();
            }
            if (int32_t rubies = rewards.rubiesFor(rank); rubies > 0) {
                db.query("INSERT INTO awards(week, uid, rank, rubies) VALUES(?,?,?,?)")
                    .bind(week)
                    .bind(ranked[i].first)
                    .bind(int64_t{rank})
                    .bind(int64_t{rubies})
                    .run();
            }
        }
    });
    return claimed;
}

// Marks and returns the awards in one statement, so a second call finds none left and nothing is
// handed out twice.
std::vector<Award> SqliteStorage::takeAwards(int64_t uid) {
    std::vector<Award> out;
    _writer->run([&](SqliteDb& db) {
        out.clear();
        auto q = db.query(
            "UPDATE awards SET delivered=1 WHERE uid=? AND delivered=0 RETURNING week, rank, rubies");
        q.bind(uid);
        while (q.step()) {
            out.push_back({q.i64(0), static_cast<int32_t>(q.i64(1)), static_cast<int32_t>(q.i64(2))});
        }
    });
    // SQLite promises no order for RETURNING, so the oldest week is put first here.
    std::sort(out.begin(), out.end(), [](const Award& a, const Award& b) { return a.week < b.week; });
    return out;
}

// Ranks and cups are as fixed by finalizeWeek, while names and avatars are the present ones.
std::vector<RankRow> SqliteStorage::weekResults(int64_t week) {
    auto db = _readers.acquire();
    auto q = db->query(
        "SELECT wr.rank, wr.cups, u.user_id, u.username, u.avatar_url FROM week_results wr "
        "JOIN users u ON u.uid=wr.uid WHERE wr.week=? ORDER BY wr.rank");
    q.bind(week);
    return readRankRows(q, true);
}

// The winners of the latest summed-up weeks, newest first. A week in which nobody reached the
// minimum has no rank 1 row and is left out.
std::vector<LegendRow> SqliteStorage::legends(int limit) {
    auto db = _readers.acquire();
    auto q = db->query(
        "SELECT wr.week, wr.cups, u.user_id, u.username, u.avatar_url FROM week_results wr "
        "JOIN users u ON u.uid=wr.uid WHERE wr.rank=1 ORDER BY wr.week DESC LIMIT ?");
    q.bind(int64_t{limit});
    std::vector<LegendRow> out;
    while (q.step()) out.push_back({q.i64(0), q.text(2), q.text(3), q.text(4), q.i64(1)});
    return out;
}

}  // namespace tw::server
