// Server processes that start together on a fresh PostgreSQL migrate it once between them.
#include <gtest/gtest.h>

#include <pqxx/pqxx>
#include <thread>

#include "server/PgCluster.h"
#include "storage/PostgresSchema.h"
#include "storage/PostgresStorage.h"

namespace tw::test {
namespace {

TEST(PostgresMigration, ProcessesStartingTogetherMigrateOnce) {
    std::string whyNot;
    auto pg = PgCluster::start(whyNot);
    if (!pg) GTEST_SKIP() << "PostgreSQL unavailable: " << whyNot;
    std::vector<std::thread> starts;
    std::atomic<int> failed{0};
    for (int i = 0; i < 4; ++i) {
        starts.emplace_back([&] {
            // An exception leaving a thread's function would end the whole test program, so it is
            // caught and reported here.
            try {
                server::PostgresStorage storage(pg->conninfo(), 1);
                storage.ping();
            } catch (const std::exception& e) {
                ++failed;
                ADD_FAILURE() << e.what();
            }
        });
    }
    // The threads use pg and failed by reference, and the count below needs their migrations
    // finished.
    for (auto& t : starts) t.join();
    EXPECT_EQ(failed, 0);
    pqxx::connection conn(pg->conninfo());
    pqxx::nontransaction t(conn);
    // Equal count and distinct count mean no version was recorded twice; a matching maximum means
    // none was skipped. With 5 steps the row must read 5, 5, 5, while a step recorded twice would
    // give 6, 5, 5.
    const auto r = t.exec("SELECT count(*), count(DISTINCT version), max(version) FROM schema_version")[0];
    const auto steps = static_cast<int64_t>(server::postgresMigrations().size());
    EXPECT_EQ(r[0].as<int64_t>(), steps);
    EXPECT_EQ(r[1].as<int64_t>(), steps);
    EXPECT_EQ(r[2].as<int64_t>(), steps);
}

}  // namespace
}  // namespace tw::test
