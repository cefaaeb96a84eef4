/*
 * Opens a connection of its own to the server's SQLite file or PostgreSQL database, runs the SQL
 * on it and closes it again.
 */
#include "server/DirectSql.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <pqxx/pqxx>

namespace tw::test {

void execSql(const LiveServer& server, const std::string& sql) {
    if (server.storage() == "sqlite") {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((server.dataDir() + "/twinline.db").c_str(), &db), SQLITE_OK);
        // The running server may hold the lock; SQLite then retries for up to 5 s before it
        // reports the database busy.
        sqlite3_busy_timeout(db, 5000);
        char* err = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
        EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close(db);
    } else {
        pqxx::connection conn(server.pgConninfo());
        // A nontransaction opens no transaction block, so the statement takes effect without a
        // commit.
        pqxx::nontransaction t(conn);
        t.exec(sql);
    }
}

}  // namespace tw::test
