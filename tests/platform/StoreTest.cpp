/*
 * Exercises the SQLite-backed key-value store against a real file in a temporary directory. The
 * fixture opens the store through the same call in each test, and a test that checks durability
 * lets the first store go out of scope before it opens the directory again, so the second round of
 * reads comes from the file. Two tests go around the store with raw sqlite3 calls, one to plant
 * values the store's setters cannot write and one to read settings kept in the file itself.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <limits>

#include "platform/StoreTempDir.h"
#include "platform/store/OpenStore.h"

namespace tw {
namespace {

class StoreTest : public ::testing::Test {
protected:
    // The checks are EXPECT because an ASSERT needs a function returning void. A failed open is
    // therefore reported and the test body goes on with whatever store the result holds.
    std::unique_ptr<SqliteStore> open() {
        StoreOpenResult r = openStoreOrExplain(dir.path());
        EXPECT_TRUE(r) << r.error;
        EXPECT_TRUE(r.quarantined.empty());
        // The move is needed: a member of a local is not moved implicitly on return, and a
        // unique_ptr cannot be copied.
        return std::move(r.store);
    }
    // A new fixture object is built for each test, so no keys carry over. It is destroyed after
    // the locals of the test body, so the stores are closed before the directory is removed.
    test::StoreTempDir dir;
};

TEST_F(StoreTest, MissingKeysReadTheCallersDefault) {
    auto s = open();
    EXPECT_EQ(s->getInt("ruby_total", 30), 30);
    EXPECT_EQ(s->getInt("ruby_total"), 0);
    EXPECT_EQ(s->getString("u_username", "[ Guest ]"), "[ Guest ]");
    EXPECT_FALSE(s->hasKey("ruby_total"));
}

TEST_F(StoreTest, WrittenValuesReadBackAtOnceAndAfterReopen) {
    // Multi-byte UTF-8, both kinds of quote and a zero byte. The zero is added as a char because a
    // string built from a literal stops at the first zero. A store that wrote or read by C string
    // would lose "tail".
    const std::string awkward = std::string("caf\xc3\xa9 \xea\xb0\x80 'quote' \"dq\" ") + '\0' + "tail";
    {
        auto s = open();
        s->setInt("exp_total", -17);
        s->setInt("big", std::numeric_limits<int32_t>::max());
        s->setInt("small", std::numeric_limits<int32_t>::min());
        s->setString("account_json", awkward);
        s->setString("empty", "");
        EXPECT_EQ(s->getInt("exp_total", 0), -17);
        EXPECT_EQ(s->getString("account_json"), awkward);
        s->setInt("exp_total", 40);  // overwrite
        EXPECT_EQ(s->getInt("exp_total", 0), 40);
    }
    auto s = open();
    EXPECT_EQ(s->getInt("exp_total", 0), 40);
    EXPECT_EQ(s->getInt("big"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(s->getInt("small"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(s->getString("account_json"), awkward);
    EXPECT_TRUE(s->hasKey("empty"));
    // A stored empty string is a value, not a missing key, so the default must not replace it.
    EXPECT_EQ(s->getString("empty", "default"), "");
}

TEST_F(StoreTest, ReadOfTheOtherTypeGivesTheDefault) {
    auto s = open();
    // Text that looks like a number is not converted: getInt gives the default 30, not 45.
    s->setString("ruby_total", "45");
    s->setInt("u_username", 7);
    EXPECT_EQ(s->getInt("ruby_total", 30), 30);
    EXPECT_EQ(s->getString("u_username", "[ Guest ]"), "[ Guest ]");
    EXPECT_TRUE(s->hasKey("ruby_total"));
    // A later write of the other type replaces the value and its type.
    s->setInt("ruby_total", 45);
    EXPECT_EQ(s->getInt("ruby_total", 30), 45);
    EXPECT_EQ(s->getString("ruby_total", "none"), "none");
}

TEST_F(StoreTest, ValuesNoGameWriteReadAsTheDefault) {
    {
        // Opening the store once creates the kv table that the raw INSERT below relies on.
        auto s = open();
        s->setInt("placeholder", 0);
    }
    // Edited by hand: a 64-bit integer, a real and a blob.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(storeFile(dir.path()).c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO kv VALUES ('wide', 5000000000), ('real', 2.5), ('blob', x'00ff'),"
                           " ('null', NULL)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    auto s = open();
    // 5000000000 is beyond the int32 maximum of 2147483647. Cutting it to 32 bits would give
    // 705032704, so the default shows that the range is checked.
    EXPECT_EQ(s->getInt("wide", -1), -1);
    EXPECT_EQ(s->getInt("real", -1), -1);
    EXPECT_EQ(s->getString("blob", "d"), "d");
    EXPECT_EQ(s->getString("null", "d"), "d");
    EXPECT_EQ(s->getInt("null", -1), -1);
}

TEST_F(StoreTest, KeysAreDataNotSql) {
    auto s = open();
    // Pasted into a statement, this key would close the literal and empty the table. Key "keep" is
    // there to show that the other rows survive both the write and the delete.
    const std::string evil = "x'); DELETE FROM kv; --";
    s->setInt("keep", 1);
    s->setInt(evil, 2);
    s->setString("%", "pct");
    EXPECT_EQ(s->getInt(evil), 2);
    EXPECT_EQ(s->getInt("keep"), 1);
    EXPECT_EQ(s->getString("%"), "pct");
    // As a LIKE pattern, "_" would match the one-character key "%" stored above.
    EXPECT_FALSE(s->hasKey("_"));  // no pattern matching either
    s->deleteKey(evil);
    EXPECT_FALSE(s->hasKey(evil));
    EXPECT_TRUE(s->hasKey("keep"));
}

TEST_F(StoreTest, DeleteAllEmptiesTheStoreDurably) {
    {
        auto s = open();
        for (int i = 0; i < 50; ++i) s->setInt("k" + std::to_string(i), i);
        s->setString("lang_code", "vi");
        s->deleteAll();
        EXPECT_FALSE(s->hasKey("k3"));
        EXPECT_EQ(s->getString("lang_code", "none"), "none");
        s->setInt("after", 1);  // the store stays usable
    }
    auto s = open();
    EXPECT_FALSE(s->hasKey("k49"));
    EXPECT_FALSE(s->hasKey("lang_code"));
    EXPECT_EQ(s->getInt("after"), 1);
}

TEST_F(StoreTest, UsesWriteAheadLogAndMarksTheFileAsOurs) {
    { auto s = open(); }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(storeFile(dir.path()).c_str(), &db), SQLITE_OK);
    // Returns the first column of the first row as text, or an empty string if the statement
    // fails, which then fails the comparison. The statement is finalized on both paths, since
    // sqlite3_close refuses a connection with open statements.
    auto pragma = [db](const char* sql) {
        sqlite3_stmt* st = nullptr;
        std::string v;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            v = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        return v;
    };
    // WAL mode is recorded in the database file, so this separate connection sees what the store
    // set.
    EXPECT_EQ(pragma("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(pragma("PRAGMA application_id"), std::to_string(0x54574c4e));
    sqlite3_close(db);
}

}  // namespace
}  // namespace tw
