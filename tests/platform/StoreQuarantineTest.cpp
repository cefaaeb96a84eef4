/*
 * Checks what opening a store does with files it cannot use. Each test prepares a folder with
 * real, damaged, foreign or locked files, calls openStoreOrExplain and looks at the outcome: a
 * working store, the list of files moved aside, or an error. Tests that expect a move share
 * expectStartedFresh, which compares the moved file byte for byte with what was there before.
 * Contents are therefore read before the store is opened.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <ctime>
#include <fstream>
#include <iterator>
#include <regex>

#include "platform/StoreLogCapture.h"
#include "platform/StoreTempDir.h"
#include "platform/store/OpenStore.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // A file that cannot be opened gives an empty string, the same as an empty file.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Compares without printing megabytes of file content on failure.
::testing::AssertionResult sameBytes(const std::string& actual, const std::string& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "contents differ (" << actual.size() << " vs " << expected.size() << " bytes)";
}

void writeAll(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Local time as in 20240131-235959. This must match the form used in quarantined names, because
// one test uses it to occupy those names in advance.
std::string stampAt(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

class StoreQuarantineTest : public ::testing::Test {
protected:
    fs::path file() const { return storeFile(dir.path()); }

    // A real store with enough rows to span many pages, closed cleanly.
    void writeRealStore(int rows = 400) {
        // 400 values of 200 bytes come to 80000 bytes, more than the 16 pages of 4096 bytes that
        // the page damage test asks for. The store closes when r goes out of scope here.
        StoreOpenResult r = openStoreOrExplain(dir.path());
        ASSERT_TRUE(r) << r.error;
        for (int i = 0; i < rows; ++i)
            r.store->setString("key" + std::to_string(i), std::string(200, 'a' + i % 26));
        // A value unlike the default of 30 used when reading, so 99 means the old data is present
        // and 30 means a fresh store.
        r.store->setInt("ruby_total", 99);
    }

    // The damaged file went aside unchanged and a usable store on defaults came up.
    void expectStartedFresh(const StoreOpenResult& r, const std::string& originalBytes) {
        ASSERT_TRUE(r) << r.error;
        ASSERT_FALSE(r.quarantined.empty());
        // The main file comes first in the list, and its companions follow.
        const fs::path moved = r.quarantined.front();
        EXPECT_EQ(moved.parent_path(), dir.path());
        // The name carries a date and a time, plus a counter when that name is already taken.
        EXPECT_TRUE(std::regex_match(moved.filename().string(),
                                     std::regex(R"(twinline\.db\.corrupt-\d{8}-\d{6}(-\d+)?)")))
            << moved;
        EXPECT_TRUE(sameBytes(readAll(moved), originalBytes));
        EXPECT_EQ(r.store->getInt("ruby_total", 30), 30);
        // Leaves 31 behind, which a caller can look for after opening the store again.
        r.store->setInt("ruby_total", 31);
        EXPECT_EQ(r.store->getInt("ruby_total", 30), 31);
    }

    test::StoreTempDir dir;
};

TEST_F(StoreQuarantineTest, FileThatIsNotADatabaseIsMovedAsideAndLogged) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "these are my notes, not a database\n";
    writeAll(file(), text);
    test::StoreLogCapture log;
    StoreOpenResult r = openStoreOrExplain(dir.path());
    expectStartedFresh(r, text);
    EXPECT_THAT(log.text(), ::testing::HasSubstr("moved aside to " + r.quarantined.front().string()));
    EXPECT_THAT(log.text(), ::testing::HasSubstr("starting on defaults"));
    // Closes the store, so the next open reads what reached the disk.
    r.store.reset();
    // The fresh file is a good one: the next start quarantines nothing.
    StoreOpenResult again = openStoreOrExplain(dir.path());
    ASSERT_TRUE(again) << again.error;
    EXPECT_TRUE(again.quarantined.empty());
    EXPECT_EQ(again.store->getInt("ruby_total", 30), 31);
}

TEST_F(StoreQuarantineTest, DatabaseWithDamagedPagesIsMovedAsideWithItsNewestCommits) {
    writeRealStore();
    {
        // Newest commits still in the write-ahead log, as a killed game leaves them.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
        int on = 1;
        // Closing the last connection normally copies the log into the main file and deletes it.
        // This setting stops the copying and the next one keeps the log file, so the inserted row
        // stays in the log alone.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &on);
        ASSERT_EQ(sqlite3_exec(db, "INSERT INTO kv VALUES ('newest', 1)", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    // Read before the store is opened, since opening may change or remove the log.
    const std::string wal = readAll(file().string() + "-wal");
    ASSERT_FALSE(wal.empty());
    std::string bytes = readAll(file());
    ASSERT_GT(bytes.size(), 16u * 4096);
    // Overwrites bytes 12288 to 24575 with a fixed pattern. The start of the file keeps its valid
    // header, so the damage shows only when the pages themselves are examined.
    for (size_t i = 4096 * 3; i < 4096 * 6; ++i) bytes[i] = static_cast<char>(i * 7919 % 251);
    writeAll(file(), bytes);
    StoreOpenResult r = openStoreOrExplain(dir.path());
    expectStartedFresh(r, bytes);
    // At least two, because a -shm file may have been moved as well.
    ASSERT_GE(r.quarantined.size(), 2u);
    EXPECT_EQ(r.quarantined[1].string(), r.quarantined[0].string() + "-wal");
    EXPECT_TRUE(sameBytes(readAll(r.quarantined[1]), wal));
}

TEST_F(StoreQuarantineTest, CompanionFilesOfADamagedFileGoWithIt) {
    writeRealStore();
    std::string bytes = readAll(file());
    // The first 16 bytes are SQLite's header string. The replacement is just as long, so the rest
    // of the file keeps its place.
    bytes.replace(0, 16, "NOT A DATABASE!!");
    writeAll(file(), bytes);
    // What a killed process leaves beside its file: the log may hold its newest
    // commits, so it goes aside unchanged, and is never replayed into the
    // fresh store. The -shm file is only an index SQLite rebuilds.
    const std::string wal = "stale write-ahead log bytes";
    const std::string shm = "stale shared memory index";
    writeAll(file().string() + "-wal", wal);
    writeAll(file().string() + "-shm", shm);
    StoreOpenResult r = openStoreOrExplain(dir.path());
    expectStartedFresh(r, bytes);
    ASSERT_EQ(r.quarantined.size(), 3u);
    EXPECT_EQ(r.quarantined[1].string(), r.quarantined[0].string() + "-wal");
    EXPECT_EQ(r.quarantined[2].string(), r.quarantined[0].string() + "-shm");
    EXPECT_EQ(readAll(r.quarantined[1]), wal);
    EXPECT_TRUE(fs::exists(r.quarantined[2]));
}

TEST_F(StoreQuarantineTest, AnEarlierQuarantinedCopyIsNeverOverwritten) {
    // Occupy the dated names of this second and the next, as an earlier
    // quarantine in the same second would have.
    const std::time_t now = std::time(nullptr);
    // The clock may tick between here and the move, so the names for both seconds are taken.
    for (std::time_t t : {now, now + 1}) writeAll(file().string() + ".corrupt-" + stampAt(t), "older copy");
    writeAll(file(), std::string(8192, 'x'));
    StoreOpenResult r = openStoreOrExplain(dir.path());
    expectStartedFresh(r, std::string(8192, 'x'));
    // With the plain dated name taken, the counter starts at 2.
    EXPECT_THAT(r.quarantined.front().filename().string(), ::testing::EndsWith("-2"));
    for (std::time_t t : {now, now + 1})
        EXPECT_EQ(readAll(file().string() + ".corrupt-" + stampAt(t)), "older copy");
}

TEST_F(StoreQuarantineTest, DatabasesOfAnotherShapeOrProgramAreMovedAside) {
    // The first statement makes a kv table with other columns, the second a file marked with
    // another application id. Both are sound SQLite databases, so an integrity check alone would
    // not turn them away.
    for (const char* sql : {"CREATE TABLE kv (a, b)", "PRAGMA application_id = 42; CREATE TABLE t (x)"}) {
        SCOPED_TRACE(sql);
        fs::remove(file());
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        const std::string bytes = readAll(file());
        StoreOpenResult r = openStoreOrExplain(dir.path());
        expectStartedFresh(r, bytes);
        // Clears the moved files, so the next round starts without leftovers from this one.
        for (const auto& p : r.quarantined) fs::remove(p);
    }
}

TEST_F(StoreQuarantineTest, EmptyFileIsAFreshStore) {
    // SQLite treats a file of zero length as a new, empty database, so there is nothing to move
    // aside.
    writeAll(file(), "");
    StoreOpenResult r = openStoreOrExplain(dir.path());
    ASSERT_TRUE(r) << r.error;
    EXPECT_TRUE(r.quarantined.empty());
    r.store->setInt("x", 1);
    EXPECT_EQ(r.store->getInt("x"), 1);
}

TEST_F(StoreQuarantineTest, GarbageCompanionsBesideAGoodFileLoseNothing) {
    writeRealStore();
    // These bytes have no valid log header, so SQLite finds nothing to replay. The store was
    // closed cleanly, which means its rows are in the main file.
    writeAll(file().string() + "-wal", std::string(5000, '\x5a'));
    writeAll(file().string() + "-shm", std::string(32768, '\x7f'));
    StoreOpenResult r = openStoreOrExplain(dir.path());
    ASSERT_TRUE(r) << r.error;
    EXPECT_TRUE(r.quarantined.empty());
    EXPECT_EQ(r.store->getInt("ruby_total", 30), 99);
    // The last row written: 399 % 26 is 9, so the value is 200 times the letter j.
    EXPECT_EQ(r.store->getString("key399"), std::string(200, 'a' + 399 % 26));
}

TEST_F(StoreQuarantineTest, UnopenableStoreExplainsAndTouchesNothing) {
    // A folder where the file should be.
    fs::create_directories(file() / "inside");
    StoreOpenResult r = openStoreOrExplain(dir.path());
    EXPECT_FALSE(r);
    EXPECT_TRUE(r.quarantined.empty());
    EXPECT_THAT(r.error, ::testing::HasSubstr(file().string()));
    // The folder must still be in place with its content, since nothing may be moved or deleted
    // when opening fails this way.
    EXPECT_TRUE(fs::is_directory(file() / "inside"));

    // A data folder that cannot be created: a plain file is in the way.
    writeAll(dir.path() / "plain", "x");
    r = openStoreOrExplain(dir.path() / "plain" / "twinline");
    EXPECT_FALSE(r);
    EXPECT_THAT(r.error, ::testing::HasSubstr((dir.path() / "plain").string()));
}

TEST_F(StoreQuarantineTest, PlayerStoreOpensInTheResolvedFolderPrivately) {
    const fs::path saves = dir.path() / "deep" / "saves";
    StoreOpenResult r = openPlayerStore(saves.string());
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.store->file(), saves / "twinline.db");
    // Masking with all drops the set-id and sticky bits, leaving the plain permissions: full
    // access for the owner and none for others.
    EXPECT_EQ(fs::status(saves).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(StoreQuarantineTest, StoreLockedByAnotherCopyIsAnErrorNotDamage) {
    writeRealStore(10);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
        SQLITE_OK);
    StoreOptions quick;
    // A short wait, so the test does not sit through the usual timeout while the lock is held.
    quick.busyTimeoutMs = 50;
    StoreOpenResult r = openStoreOrExplain(dir.path(), quick);
    EXPECT_FALSE(r);
    // A locked file may be in use by a running copy, so it must stay where it is.
    EXPECT_TRUE(r.quarantined.empty());
    EXPECT_THAT(r.error, ::testing::HasSubstr("locked"));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    // In exclusive locking mode a commit keeps the lock; closing the connection is what releases
    // it for the next open.
    sqlite3_close(other);
    r = openStoreOrExplain(dir.path());
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.store->getInt("ruby_total", 30), 99);
}

}  // namespace
}  // namespace tw
