// A database left by an older server opens in the current one, its players' progress intact.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "server/ServerFixture.h"
#include "service/Crypto.h"
#include "storage/SqliteSchema.h"

namespace tw::test {
namespace {

// The schema steps the server had before its counters got their own table.
constexpr std::size_t kStepsBeforeCounters = 3;

// The assertion returns from this helper alone, so after a failed statement the calling test goes
// on, already marked as failed.
void exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    ASSERT_EQ(rc, SQLITE_OK) << sql << ": " << (err ? err : "");
}

// Reads the first column of the first row. Without a row, or when the statement does not compile,
// the result is -1, a value that no count(*) can give. Finalizing a null statement is a harmless
// no-op in SQLite.
int64_t single(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
    int64_t value = -1;
    if (stmt && sqlite3_step(stmt) == SQLITE_ROW) value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return value;
}

class SqliteMigration : public ServerFixture {};

TEST_P(SqliteMigration, CountersOfAnOlderDatabaseMoveToTheirOwnTable) {
    // The fixture's server has to let go of its database before the files are replaced below.
    ASSERT_EQ(server->process().stop(), 0);
    const std::string file = server->dataDir() + "/twinline.db";
    // The write-ahead log and its index go together with the main file: left behind, they would
    // belong to a database that no longer exists.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix);

    // The client sends this plain token, while the sessions row below holds only its digest.
    const std::string token(43, 'T');
    const int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        const auto& steps = tw::server::sqliteMigrations();
        ASSERT_GT(steps.size(), kStepsBeforeCounters);
        // The version table is written by hand, one row for each step run: 1, 2 and 3. The start
        // below therefore finds a database at version 3 and has only the later steps to apply.
        exec(db, "CREATE TABLE schema_version(version INTEGER NOT NULL)");
        for (std::size_t i = 0; i < kStepsBeforeCounters; ++i) {
            exec(db, steps[i]);
            exec(db, "INSERT INTO schema_version(version) VALUES(" + std::to_string(i + 1) + ")");
        }
        // The three counters hold different numbers, so a migration that swapped two columns would
        // show in the checks below.
        exec(db,
             "INSERT INTO users(uid, user_id, username, name_key, email, password_hash, account_type, "
             "platform, "
             "avatar_url, user_exp, total_ruby, lifetime_cups, created_at) VALUES(1, 'rOldPlayer1', "
             "'old_player', 'old_player', 'old@example.com', 'x', '0', 'other', '3', 1234, 567, 89, 0)");
        // The session is valid for another day (86400 s), so the old player is still logged in
        // after the upgrade without a new login.
        exec(db, "INSERT INTO sessions(token_digest, uid, expires_at, created_at) VALUES('" +
                     tw::server::crypto::tokenDigest(token) + "', 1, " + std::to_string(now + 86400) +
                     ", 0)");
        // Closed before the server opens the same file, so no handle of the test can hold a lock
        // during the migration.
        sqlite3_close(db);
    }

    ASSERT_EQ(server->start(), "");
    Answer before = server->post("/getuserdata/rOldPlayer1", {}, token);
    ASSERT_TRUE(before.ok()) << before.text;
    EXPECT_EQ(before.data()["user_exp"], 1234);
    EXPECT_EQ(before.data()["user_data"]["total_ruby"], 567);
    EXPECT_EQ(before.data()["avatar_url"], "3");
    EXPECT_EQ(before.data()["username"], "old_player");

    // Reading moved counters is not enough: this shows that saving also reaches their new place.
    ASSERT_TRUE(
        server->post("/savedata/rOldPlayer1", {{"total_ruby", "600"}, {"user_exp", "1300"}}, token).ok());
    Answer after = server->post("/getuserdata/rOldPlayer1", {}, token);
    EXPECT_EQ(after.data()["user_exp"], 1300);
    EXPECT_EQ(after.data()["user_data"]["total_ruby"], 600);
    EXPECT_EQ(after.data()["avatar_url"], "3");
    // A new player gets counters too.
    Account fresh = server->registerUser("new_player_3");
    Answer mine = server->post("/getuserdata/" + fresh.userId, {}, fresh.token);
    ASSERT_TRUE(mine.ok()) << mine.text;
    EXPECT_EQ(mine.data()["user_exp"], 0);
    EXPECT_TRUE(mine.data()["user_data"].is_null());

    ASSERT_EQ(server->process().stop(), 0);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Read from the file itself, since no answer above shows this counter: the 89 inserted into
    // users must now be in counters.
    EXPECT_EQ(single(db, "SELECT lifetime_cups FROM counters WHERE uid=1"), 89);
    // The old player's row comes from the migration and the new player's from registration; equal
    // counts show that neither path left a user without counters.
    EXPECT_EQ(single(db, "SELECT count(*) FROM counters"), single(db, "SELECT count(*) FROM users"));
    // The old column must be gone, so no stale second copy of the value remains in users.
    EXPECT_EQ(single(db, "SELECT count(*) FROM pragma_table_info('users') WHERE name='user_exp'"), 0);
    sqlite3_close(db);
}

// Runs on SQLite alone, because the test builds and reads the database file directly.
INSTANTIATE_TEST_SUITE_P(Storage, SqliteMigration, ::testing::Values("sqlite"), storageName);

}  // namespace
}  // namespace tw::test
