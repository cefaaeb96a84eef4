// A write tried again on a fresh connection after PostgreSQL dropped the first leaves no twin.
#include <gtest/gtest.h>

#include <pqxx/pqxx>

#include "server/PgCluster.h"
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define TW_LEAK_CHECKS 1
#endif
#endif
#include "storage/PostgresStorage.h"

namespace tw::test {
namespace {

// Ends every other client connection of the database, as a restart or an operator would.
void dropConnections(const PgCluster& pg) {
    pqxx::connection conn(pg.conninfo());
    pqxx::nontransaction t(conn);
    t.exec(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid <> pg_backend_pid() "
        "AND datname = current_database() AND backend_type = 'client backend'");
}

// libpqxx 6 leaks the libpq result of a statement that meets a dropped connection (some KB each
// time the connection drops): what the library leaks there is not this test's finding.
template <typename F>
auto pastTheLibrarysLeak(F f) {
#ifdef TW_LEAK_CHECKS
    __lsan::ScopedDisabler off;
#endif
    return f();
}

int64_t offersOf(const PgCluster& pg, int64_t uid) {
    pqxx::connection conn(pg.conninfo());
    pqxx::nontransaction t(conn);
    return t.exec_params("SELECT count(*) FROM battle_offers WHERE uid=$1", uid)[0][0].as<int64_t>();
}

TEST(PostgresRetry, AnOfferAskedForOverADroppedConnectionIsStoredOnce) {
    std::string whyNot;
    auto pg = PgCluster::start(whyNot);
    if (!pg) GTEST_SKIP() << "PostgreSQL unavailable: " << whyNot;
    server::PostgresStorage storage(pg->conninfo(), 1);
    const int64_t first = storage.issueOffer(7, 70, 8, 3, 12345, 1000);

    // The pool's connection is gone: the offer goes through on a new one. The same offer of
    // the same second is the one a first try may have stored, and is not made twice.
    dropConnections(*pg);
    EXPECT_EQ(pastTheLibrarysLeak([&] { return storage.issueOffer(7, 70, 8, 3, 12345, 1000); }), first);
    EXPECT_EQ(offersOf(*pg, 7), 1);

    dropConnections(*pg);
    const int64_t other = pastTheLibrarysLeak([&] { return storage.issueOffer(7, 70, 8, 3, 999, 1000); });
    EXPECT_NE(other, first);
    EXPECT_EQ(offersOf(*pg, 7), 2);
    // Without a dropped connection every offer is a new one.
    EXPECT_NE(storage.issueOffer(7, 70, 8, 3, 999, 1000), other);
    EXPECT_EQ(offersOf(*pg, 7), 3);
}

}  // namespace
}  // namespace tw::test
