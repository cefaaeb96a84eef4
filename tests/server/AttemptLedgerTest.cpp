// The login limits' rule against lockouts, on the ledger of one process and on the shared one,
// with a clock of the test's own.
#include <gtest/gtest.h>

#include <memory>

#include "server/PgCluster.h"
#include "storage/AttemptLedger.h"
#include "storage/PostgresStorage.h"

namespace tw::test {
namespace {

using server::AttemptLedger;
using server::LoginCounts;

constexpr int64_t kSecond = 1'000'000;
constexpr int64_t kMinute = 60 * kSecond;

TEST(LoginRule, CasesAtTheEdges) {
    const server::LoginLimits limits;  // 10 a minute per account and address, 100 per address, 100 per account
    struct Case {
        LoginCounts counts;
        bool ownersDevice;
        bool admitted;
        const char* why;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, false, true, "nothing yet"},
        {{9, 9, 9, 9}, false, true, "one below the minute's limit"},
        {{10, 10, 10, 10}, false, false, "the minute's limit for this account and address"},
        {{0, 0, 0, 100}, false, false, "the address's limit over all accounts"},
        {{10, 10, 10, 10}, true, false, "a session does not lift the per-address limits"},
        {{0, 0, 100, 0}, false, false, "the account's ceiling"},
        {{0, 0, 100, 0}, true, true, "the owner's device past the ceiling"},
        {{0, 9, 99, 0}, false, true, "past half the budget, an address that used less than its share"},
        {{0, 10, 50, 0}, false, false, "past half the budget, an address that used its share"},
        {{0, 10, 49, 0}, false, true, "below half the budget, any address"},
        {{0, 40, 50, 0}, true, true, "the owner's device past half the budget"},
    };
    for (const Case& c : cases) EXPECT_EQ(server::admitsLogin(c.counts, limits, c.ownersDevice), c.admitted) << c.why;
}

class Ledger : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        const server::LoginLimits limits{10, 100, 100, 15 * 60, 3};
        if (GetParam() == "memory") {
            ledger = std::make_unique<server::MemoryAttemptLedger>(limits);
            return;
        }
        std::string whyNot;
        pg = PgCluster::start(whyNot);
        if (!pg) GTEST_SKIP() << "PostgreSQL unavailable: " << whyNot;
        storage = std::make_unique<server::PostgresStorage>(pg->conninfo(), 4);
        ledger = storage->attemptLedger(limits);
    }

    // A wrong password: counted when admitted, and it stays counted.
    bool fail(const std::string& name, const std::string& address, int64_t at, bool owners = false) {
        return ledger->admitLogin(name, address, owners, at) != 0;
    }
    bool succeed(const std::string& name, const std::string& address, int64_t at, bool owners = false) {
        const int64_t id = ledger->admitLogin(name, address, owners, at);
        if (id != 0) ledger->succeeded(id, name, address);
        return id != 0;
    }

    std::unique_ptr<PgCluster> pg;
    std::unique_ptr<server::PostgresStorage> storage;
    std::unique_ptr<AttemptLedger> ledger;
};

TEST_P(Ledger, OneAddressNeverLocksTheOwnerOutElsewhere) {
    const int64_t t0 = 1'800'000'000 * kSecond;
    // A stranger guesses at the full rate for twenty minutes, from one address.
    int hashed = 0;
    for (int minute = 0; minute < 20; ++minute) {
        for (int i = 0; i < 30; ++i) hashed += fail("victim", "203.0.113.5", t0 + minute * kMinute + i * kSecond);
        // The owner, from another address, during the flood: a typo, then the right password.
        const int64_t t = t0 + minute * kMinute + 40 * kSecond;
        if (minute == 7) {
            EXPECT_TRUE(fail("victim", "198.51.100.20", t));
        }
        ASSERT_TRUE(succeed("victim", "198.51.100.20", t + kSecond)) << "minute " << minute;
    }
    // Each success ends the run; the stranger still got only its minute's share each time.
    EXPECT_LE(hashed, 20 * 10);
    // And after it.
    EXPECT_TRUE(succeed("victim", "198.51.100.21", t0 + 21 * kMinute));
}

TEST_P(Ledger, TheStrangerAloneIsHeldToHalfTheAccountsBudget) {
    const int64_t t0 = 1'800'000'000 * kSecond;
    int hashed = 0;
    for (int minute = 0; minute < 15; ++minute) {
        for (int i = 0; i < 20; ++i) hashed += fail("quiet_victim", "203.0.113.6", t0 + minute * kMinute + i * kSecond);
    }
    EXPECT_EQ(hashed, 50);
    EXPECT_TRUE(succeed("quiet_victim", "198.51.100.30", t0 + 15 * kMinute - kSecond));
}

TEST_P(Ledger, ManyAddressesReachTheCeilingWhereOnlyTheOwnersDevicePasses) {
    const int64_t t0 = 1'800'000'000 * kSecond;
    int hashed = 0;
    for (int a = 0; a < 40; ++a) {
        for (int i = 0; i < 10; ++i) hashed += fail("crowded", "10.9.0." + std::to_string(a), t0 + a * kSecond);
    }
    EXPECT_EQ(hashed, 100);  // the account's ceiling: at most 100 failures in its window
    EXPECT_FALSE(succeed("crowded", "198.51.100.40", t0 + kMinute));
    EXPECT_TRUE(succeed("crowded", "198.51.100.40", t0 + kMinute, true));
    // The success ended the run of failures: everyone may try again.
    EXPECT_TRUE(succeed("crowded", "198.51.100.41", t0 + kMinute + kSecond));
    // The window moves on by itself too.
    for (int a = 0; a < 12; ++a) {
        for (int i = 0; i < 10; ++i) fail("crowded_2", "10.8.0." + std::to_string(a), t0 + a * kSecond);
    }
    EXPECT_FALSE(succeed("crowded_2", "198.51.100.42", t0 + 14 * kMinute));
    EXPECT_TRUE(succeed("crowded_2", "198.51.100.42", t0 + 16 * kMinute));
}

TEST_P(Ledger, ReleasedAttemptsAndSuccessesGiveTheirSlotsBack) {
    const int64_t t0 = 1'800'000'000 * kSecond;
    for (int i = 0; i < 30; ++i) {
        const int64_t id = ledger->admitLogin("busy", "192.0.2.1", false, t0 + i);
        ASSERT_NE(id, 0) << i;
        ledger->release(id, "busy", "192.0.2.1");
    }
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(succeed("busy", "192.0.2.1", t0 + 100 + i)) << i;
    // A success does not wipe the address's failures over all accounts.
    for (int i = 0; i < 95; ++i) ASSERT_TRUE(fail("other_" + std::to_string(i), "192.0.2.9", t0 + 200 + i));
    ASSERT_TRUE(succeed("mine", "192.0.2.9", t0 + 300));
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(fail("more_" + std::to_string(i), "192.0.2.9", t0 + 400 + i));
    EXPECT_FALSE(fail("last", "192.0.2.9", t0 + 500));
    EXPECT_TRUE(fail("last", "192.0.2.9", t0 + kMinute + 300));
}

TEST_P(Ledger, RegistrationsPerAddressInAnHour) {
    const int64_t t0 = 1'800'000'000 * kSecond;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(ledger->admitRegistration("192.0.2.50", t0 + i * kSecond));
    EXPECT_FALSE(ledger->admitRegistration("192.0.2.50", t0 + 10 * kSecond));
    EXPECT_TRUE(ledger->admitRegistration("192.0.2.51", t0 + 10 * kSecond));
    EXPECT_TRUE(ledger->admitRegistration("192.0.2.50", t0 + 61 * kMinute));
}

INSTANTIATE_TEST_SUITE_P(Where, Ledger, ::testing::Values("memory", "postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace tw::test
