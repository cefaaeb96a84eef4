// The server on a small filesystem that fills up: /health says so while most writes fail and
// recovers once they succeed, a start on a full disk is refused with a reason, and seeding keeps
// its log small enough to fit.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "server/LiveServer.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

// A tmpfs of `megabytes` mounted over a folder, unmounted at the end however the test ends.
class SmallDisk {
public:
    SmallDisk(const std::string& dir, int megabytes) : _dir(dir) {
        const std::string options = "size=" + std::to_string(megabytes) + "m";
        if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0) {
            _mounted = true;
        } else {
            _error = std::strerror(errno);
        }
    }
    ~SmallDisk() {
        if (_mounted) ::umount2(_dir.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return _mounted; }
    const std::string& error() const { return _error; }

    // Takes every byte left (or this many) with a file of its own.
    void fill(std::size_t most = SIZE_MAX) {
        std::ofstream out(_dir + "/filler", std::ios::binary | std::ios::app);
        const std::string block(4096, 'x');
        for (std::size_t taken = 0; taken < most && out.write(block.data(), block.size()) && out.flush();
             taken += block.size()) {
        }
    }
    void empty() { fs::remove(_dir + "/filler"); }

private:
    std::string _dir;
    bool _mounted = false;
    std::string _error;
};

class FullDisk : public ::testing::Test {
protected:
    void SetUp() override {
        disk = std::make_unique<SmallDisk>(server.dataDir(), 16);
        if (!disk->mounted()) GTEST_SKIP() << "no filesystem can be mounted here: " << disk->error();
    }
    void TearDown() override {
        server.process().stop();
        disk.reset();
    }

    LiveServer server{"sqlite"};
    std::unique_ptr<SmallDisk> disk;
};

TEST_F(FullDisk, HealthSaysSoWhileMostWritesFailAndRecoversWhenTheySucceed) {
    ASSERT_EQ(server.start(), "");
    const Account a = server.registerUser("disk_owner");
    ASSERT_FALSE(a.token.empty());
    ASSERT_EQ(server.request("GET", "/health").status, 200);
    // A reader in the middle of a read, as a busy server always has: the log cannot start over
    // in the space it already takes, so writes must make it longer.
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open((server.dataDir() + "/twinline.db").c_str(), &reader), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM users;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    disk->fill();
    int n = 0;
    // A record is a new row: the database must grow, which the full disk refuses.
    auto save = [&] {
        ++n;
        return server
            .post("/saverecord/" + a.userId,
                  {{"replay_data", replayOf(3 + n % 20)}, {"chall_index", std::to_string(1 + n % 22)}},
                  a.token)
            .ok();
    };
    // The log's free pages take writes until they run out.
    for (int inARow = 0; inARow < 10 && n < 2000;) inARow = save() ? 0 : inARow + 1;
    int failed = 0;
    for (int i = 0; i < 20; ++i) {
        // Refusals write nothing: a flood of them does not make the failures look few.
        for (int k = 0; k < 2; ++k)
            server.post("/login/1", {{"username", "disk_owner"}, {"user_pass", "wrong-pass"}});
        if (!save()) ++failed;
    }
    EXPECT_GT(failed, 15) << "after " << n << " writes";
    Answer down = server.request("GET", "/health");
    EXPECT_EQ(down.status, 503) << down.text;
    EXPECT_EQ(down.body.value("status", ""), "unavailable");

    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    disk->empty();
    // The storage probe's last verdict stands for a while (2 s): write on until it looks again.
    Answer up;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    for (int round = 0; up.status != 200 && std::chrono::steady_clock::now() < until; ++round) {
        for (int i = 0; i < 5; ++i) {
            server.post("/savedata/" + a.userId, {{"total_ruby", "7"}, {"user_exp", std::to_string(round)}},
                        a.token);
        }
        up = server.request("GET", "/health");
    }
    EXPECT_EQ(up.status, 200) << up.text;
}

TEST_F(FullDisk, AStartOnAFullDiskIsRefusedWithTheReason) {
    ASSERT_EQ(server.start(), "");
    ASSERT_FALSE(server.registerUser("disk_starter").token.empty());
    server.process().stop();
    disk->fill();
    EXPECT_NE(server.start(), "");
    EXPECT_GT(server.process().lastExit(), 0);  // an exit code, not a signal
    EXPECT_NE(server.process().stderrText().find("is full"), std::string::npos)
        << server.process().stderrText();
    // With room again it starts, on the same accounts.
    disk->empty();
    ASSERT_EQ(server.start(), "");
    EXPECT_TRUE(server.post("/login/1", {{"username", "disk_starter"}, {"user_pass", "secret-pass"}}).ok());
}

TEST_F(FullDisk, SeedingCopiesItsLogAsItGoes) {
    // Fifty bots wrote a log of about 14 MB before (200 about 54 MB); 12 MB are free.
    disk->fill(4u << 20);
    EXPECT_EQ(server.seed(50, 7), 0);
    disk->empty();
    ASSERT_EQ(server.start(), "");
    EXPECT_EQ(server.request("GET", "/health").status, 200);
}

}  // namespace
}  // namespace tw::test
