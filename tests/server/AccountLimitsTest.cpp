// Registrations per address, and password hashing that cannot swamp the server.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "server/ServerFixture.h"

namespace tw::test {
namespace {

// The login tests compare the server's message with this text, so it has to match word for word.
const std::string kTooMany = "Too many attempts, try again later";

class AccountLimits : public ServerFixture {
protected:
    // Opens a client of its own for each call, so parallel threads share no connection. The
    // forwarded header plays the part of the caller's address, for which the tests restart the
    // server with --forwarded-for.
    Answer registerFrom(const std::string& name, const std::string& address) {
        httplib::Client cli("127.0.0.1", server->process().port());
        cli.set_read_timeout(30);
        auto res = cli.Post("/register/1", {{"X-Forwarded-For", address}},
                            httplib::Params{{"username", name},
                                            {"user_pass", "secret-pass"},
                                            {"user_email", name + "@example.com"},
                                            {"platform", "android"}});
        Answer a;
        // Without a response the default Answer goes back and no field of res is read.
        if (!res) return a;
        a.status = res->status;
        a.text = res->body;
        // The false turns off parse exceptions. One thrown inside a thread of the flood test would
        // end the whole program.
        a.body = nlohmann::json::parse(res->body, nullptr, false);
        return a;
    }
};

TEST_P(AccountLimits, RegistrationsPerAddressAreLimited) {
    // With a limit of 3 the fourth registration from one address is refused, while another address
    // still has its own count.
    ASSERT_EQ(server->restart({"--forwarded-for", "--register-limit", "3"}), "");
    for (int i = 0; i < 3; ++i) {
        Answer a = registerFrom("flood_" + std::to_string(i), "198.51.100.7");
        EXPECT_TRUE(a.ok()) << a.text;
    }
    EXPECT_TRUE(registerFrom("flood_x", "198.51.100.7").refused(kTooMany));
    EXPECT_TRUE(registerFrom("other_place", "198.51.100.8").ok());
    // Refused forms cost no hash and count nothing.
    EXPECT_TRUE(registerFrom("abc", "198.51.100.8").refused("The user name must have at least 5 characters"));
}

TEST_P(AccountLimits, AFloodOfHashesIsRefusedInsteadOfQueued) {
    // One hash may run and two may wait, so a fourth request arriving at that moment is refused.
    ASSERT_EQ(server->restart({"--forwarded-for", "--hash-concurrency", "1", "--hash-queue", "2"}), "");
    constexpr int kParallel = 24;
    std::atomic<int> created{0}, refused{0}, other{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kParallel; ++i) {
        threads.emplace_back([&, i] {
            // Each thread uses its own address, so the limit per address cannot be what refuses
            // it.
            Answer a = registerFrom("parallel_" + std::to_string(i), "192.0.2." + std::to_string(i));
            if (a.ok()) {
                ++created;
            } else if (a.refused(kTooMany)) {
                ++refused;
            } else {
                ++other;
            }
        });
    }
    // The counters are read only after all threads have ended. How many accounts get through
    // depends on timing, because places free up during the flood, so only the lower bounds and the
    // sum are fixed.
    for (auto& t : threads) t.join();
    EXPECT_EQ(other, 0);
    EXPECT_GE(created, 1);
    EXPECT_GE(refused, 1);  // at most three hashes run or wait; the rest are told at once
    EXPECT_EQ(created + refused, kParallel);
    // Once the flood is over, hashing works again.
    Answer again = registerFrom("after_flood", "192.0.2.200");
    EXPECT_TRUE(again.ok()) << again.text;
}

// A TEST_P runs only for the values listed in an instantiation; these tests run on sqlite alone.
INSTANTIATE_TEST_SUITE_P(Storage, AccountLimits, ::testing::Values("sqlite"), storageName);

class LoginLimits : public ServerFixture {
protected:
    // Returns the server's message, "?" if the body has none, or "no answer" if the request
    // failed. The last two match no expected text, so they land in the other counter of the wave
    // test.
    std::string loginFrom(const std::string& name, const std::string& pass, const std::string& address) {
        httplib::Client cli("127.0.0.1", server->process().port());
        cli.set_read_timeout(30);
        auto res = cli.Post("/login/1", {{"X-Forwarded-For", address}},
                            httplib::Params{{"username", name}, {"user_pass", pass}});
        return res ? nlohmann::json::parse(res->body, nullptr, false).value("message", "?") : "no answer";
    }
};

TEST_P(LoginLimits, AParallelWaveIsHashedNoMoreThanTheLimitAndTheOwnerGetsIn) {
    // Room for every hash to wait: only the limit may refuse.
    ASSERT_EQ(server->restart({"--forwarded-for", "--hash-queue", "128"}), "");
    Account owner = server->registerUser("waved_at");
    constexpr int kWave = 40;
    std::atomic<int> wrong{0}, refused{0}, other{0};
    // Written by one thread and read after the joins. If that thread never ran, this text would
    // remain and fail the check.
    std::string ownersAnswer = "not sent";
    std::vector<std::thread> threads;
    for (int i = 0; i < kWave; ++i) {
        threads.emplace_back([&] {
            const std::string m = loginFrom("waved_at", "wrong-pass", "203.0.113.77");
            // The conditional picks one of the three counters and the increment applies to that
            // one.
            ++(m == "Wrong user name or password" ? wrong : m == kTooMany ? refused : other);
        });
        // The owner, from another address, in the middle of the wave.
        if (i == kWave / 2) threads.emplace_back([&] { ownersAnswer = loginFrom("waved_at", owner.password, "198.51.100.3"); });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong, 10);  // --login-limit, exactly: every attempt is counted before its hash
    EXPECT_EQ(refused, kWave - 10);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(ownersAnswer, "");
    // After the wave: the stranger's address stays locked out of the account, the owner is not.
    EXPECT_EQ(loginFrom("waved_at", owner.password, "203.0.113.77"), kTooMany);
    EXPECT_EQ(loginFrom("waved_at", owner.password, "198.51.100.4"), "");
}

TEST_P(LoginLimits, PastTheAccountsCeilingOnlyADeviceWithItsSessionGetsIn) {
    // Three addresses with two wrong tries each reach the account's 6 without any address passing
    // its own limit of 2, so all six still get the ordinary answer.
    ASSERT_EQ(server->restart({"--forwarded-for", "--login-limit", "2", "--login-limit-account", "6"}), "");
    Account owner = server->registerUser("crowded_out");
    Account other = server->registerUser("someone_else");
    for (int a = 0; a < 3; ++a) {
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(loginFrom("crowded_out", "wrong-pass", "203.0.113." + std::to_string(a)),
                      "Wrong user name or password");
        }
    }
    // This address has not tried before and the password is right, so only the account's ceiling
    // can refuse it.
    EXPECT_EQ(loginFrom("crowded_out", owner.password, "198.51.100.9"), kTooMany);
    // The token of another account, or none, opens nothing; the owner's own session does.
    auto withToken = [&](const std::string& token) {
        // Same address, name and password as the refused login above, so the token is the only
        // thing that can change the answer.
        httplib::Client cli("127.0.0.1", server->process().port());
        auto res = cli.Post("/login/1", {{"X-Forwarded-For", "198.51.100.9"}, {"Authorization", "Bearer " + token}},
                            httplib::Params{{"username", "crowded_out"}, {"user_pass", owner.password}});
        return res ? nlohmann::json::parse(res->body, nullptr, false).value("message", "?") : "no answer";
    };
    EXPECT_EQ(withToken(other.token), kTooMany);
    EXPECT_EQ(withToken("made-up"), kTooMany);
    EXPECT_EQ(withToken(owner.token), "");
}

// Runs the login tests once per storage, unlike the registration tests above.
TW_BOTH_STORAGES(LoginLimits);

}  // namespace
}  // namespace tw::test
