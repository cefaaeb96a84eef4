#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "server/LiveServer.h"

namespace tw::test {

// A fresh server on the storage named by the test parameter; PostgreSQL tests are skipped, with
// the reason, where PostgreSQL cannot run.
class ServerFixture : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        server = std::make_unique<LiveServer>(GetParam());
        const std::string err = server->start(extraArgs());
        if (!server->skipReason().empty()) GTEST_SKIP() << "PostgreSQL unavailable: " << server->skipReason();
        ASSERT_TRUE(err.empty()) << err;
    }
    // A clean stop, with nothing the sanitizers found in any run of this test's server.
    void TearDown() override {
        if (!server || !server->process().running()) return;
        const int status = server->process().stop();
        const std::string log = server->process().stderrText();
        EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
        EXPECT_EQ(log.find("runtime error:"), std::string::npos) << log;
        EXPECT_EQ(status, 0) << log;
    }
    virtual std::vector<std::string> extraArgs() const { return {}; }

    std::unique_ptr<LiveServer> server;
};

inline std::string storageName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

}  // namespace tw::test

#define TW_BOTH_STORAGES(Suite) \
    INSTANTIATE_TEST_SUITE_P(Storage, Suite, ::testing::Values("sqlite", "postgres"), ::tw::test::storageName)
