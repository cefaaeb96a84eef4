// /health tells whether storage can write and read, and a damaged or lost database stops the start.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <pqxx/pqxx>
#include <thread>

#include "server/ServerFixture.h"

namespace tw::test {
namespace {

class Health : public ServerFixture {
protected:
    // Polls /health until it answers `status` (the probe runs every few seconds at most).
    Answer healthBecomes(int status) {
        Answer last;
        for (int i = 0; i < 60; ++i) {
            last = server->request("GET", "/health");
            if (last.status == status) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return last;
    }
};

TEST_P(Health, StorageThatCannotWriteIsReportedWithTheReason) {
    ASSERT_EQ(server->request("GET", "/health").status, 200);
    if (GetParam() == "sqlite") {
        // Another program holds the database's write lock.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((server->dataDir() + "/twinline.db").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        Answer down = healthBecomes(503);
        EXPECT_EQ(down.status, 503);
        EXPECT_NE(down.body.value("reason", "").find("locked"), std::string::npos) << down.text;
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    } else {
        // The database turned read-only under the server's open connections.
        pqxx::connection conn(server->pgConninfo());
        pqxx::nontransaction t(conn);
        t.exec("ALTER SYSTEM SET default_transaction_read_only = on");
        t.exec("SELECT pg_reload_conf()");
        Answer down = healthBecomes(503);
        EXPECT_EQ(down.status, 503);
        EXPECT_NE(down.body.value("reason", "").find("read-only"), std::string::npos) << down.text;
        t.exec("ALTER SYSTEM RESET default_transaction_read_only");
        t.exec("SELECT pg_reload_conf()");
    }
    EXPECT_EQ(healthBecomes(200).status, 200);
    EXPECT_EQ(server->request("GET", "/health").body["status"], "ok");
}

INSTANTIATE_TEST_SUITE_P(Storage, Health, ::testing::Values("sqlite", "postgres"), storageName);

class SqliteStart : public ServerFixture {};

TEST_P(SqliteStart, AnEmptiedDatabaseIsNotTakenForANewOne) {
    ASSERT_FALSE(server->registerUser("precious_1").token.empty());
    ASSERT_EQ(server->process().stop(), 0);
    const std::string file = server->dataDir() + "/twinline.db";
    std::filesystem::resize_file(file, 0);
    EXPECT_NE(server->start(), "");
    EXPECT_NE(server->process().stderrText().find("--fresh-database"), std::string::npos);
    std::filesystem::remove(file);
    EXPECT_NE(server->start(), "");  // missing, with the marker still there
    // The operator asks for a new database.
    ASSERT_EQ(server->start({"--fresh-database"}), "");
    EXPECT_TRUE(server->post("/login/1", {{"username", "precious_1"}, {"user_pass", "secret-pass"}})
                    .refused("Wrong user name or password"));
    ASSERT_FALSE(server->registerUser("precious_2").token.empty());
    // From now on this database is the one that holds accounts.
    ASSERT_EQ(server->process().stop(), 0);
    std::filesystem::resize_file(file, 0);
    EXPECT_NE(server->start(), "");
}

TEST_P(SqliteStart, ADamagedDatabaseStopsTheStart) {
    for (int i = 0; i < 30; ++i)
        ASSERT_FALSE(server->registerUser("user_" + std::to_string(i)).token.empty());
    ASSERT_EQ(server->process().stop(), 0);
    const std::string file = server->dataDir() + "/twinline.db";
    ASSERT_GT(std::filesystem::file_size(file), 4u * 4096);
    {
        // Garbage over the last page: nothing the start itself reads.
        const auto size = std::filesystem::file_size(file);
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(size - 4096));
        const std::string junk(4096, '\xA5');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    EXPECT_NE(server->start(), "");
    const std::string log = server->process().stderrText();
    EXPECT_TRUE(log.find("damaged") != std::string::npos || log.find("malformed") != std::string::npos)
        << log;
}

INSTANTIATE_TEST_SUITE_P(Storage, SqliteStart, ::testing::Values("sqlite"), storageName);

}  // namespace
}  // namespace tw::test
