// Every write acknowledged by a process that is then killed with SIGKILL is
// in the store when it is opened again.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/StoreTempDir.h"
#include "platform/store/OpenStore.h"

namespace tw {
namespace {

constexpr const char* kDirEnv = "TWINLINE_STORE_WRITER_DIR";
constexpr const char* kStartEnv = "TWINLINE_STORE_WRITER_START";
constexpr int kAckFd = 3;

std::string stringValue(int i) { return "value-" + std::to_string(i) + std::string(i % 97, '.'); }

// The child: runs before main when this program is started as the writer,
// writes until it is killed and reports each write once its set returned.
[[noreturn]] void runWriter(const char* dir, int start) {
    StoreOpenResult r = openStoreOrExplain(dir);
    if (!r) _exit(2);
    for (int i = start; i < start + 1000000; ++i) {
        r.store->setInt("n" + std::to_string(i), i);
        r.store->setString("s" + std::to_string(i), stringValue(i));
        r.store->setInt("last", i);
        if (write(kAckFd, &i, sizeof i) != sizeof i) _exit(3);
    }
    _exit(0);
}

const bool writerHook = [] {
    if (const char* dir = std::getenv(kDirEnv)) runWriter(dir, std::atoi(std::getenv(kStartEnv)));
    return true;
}();

struct KillResult {
    std::vector<int> acked;
    bool killedBySigkill = false;
};

// Starts this test program again as the writer, lets it acknowledge `before`
// writes, kills it, and collects every acknowledgement it got out.
KillResult writeThenKill(const std::filesystem::path& dir, int start, int before) {
    KillResult out;
    int fds[2];
    if (pipe(fds) != 0) return out;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (dup2(fds[1], kAckFd) < 0) _exit(4);
        setenv(kDirEnv, dir.c_str(), 1);
        setenv(kStartEnv, std::to_string(start).c_str(), 1);
        char* argv[] = {const_cast<char*>("store-writer"), nullptr};
        execv("/proc/self/exe", argv);
        _exit(5);
    }
    close(fds[1]);
    int value = 0;
    bool killed = false;
    while (read(fds[0], &value, sizeof value) == sizeof value) {
        out.acked.push_back(value);
        if (!killed && static_cast<int>(out.acked.size()) >= before) {
            kill(pid, SIGKILL);
            killed = true;
        }
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    out.killedBySigkill = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return out;
}

TEST(StoreKillTest, EveryAcknowledgedWriteSurvivesSigkill) {
    ASSERT_TRUE(writerHook);
    test::StoreTempDir dir;
    int next = 0;
    // Several rounds: each later writer starts on the log a killed one left.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const KillResult k = writeThenKill(dir.path(), next, 150 + 100 * round);
        ASSERT_TRUE(k.killedBySigkill);
        ASSERT_FALSE(k.acked.empty());

        StoreOpenResult r = openStoreOrExplain(dir.path());
        ASSERT_TRUE(r) << r.error;
        EXPECT_TRUE(r.quarantined.empty());
        int missing = 0;
        for (int i = 0; i <= k.acked.back(); ++i) {
            if (r.store->getInt("n" + std::to_string(i), -1) != i ||
                r.store->getString("s" + std::to_string(i)) != stringValue(i))
                ++missing;
        }
        EXPECT_EQ(missing, 0) << "of " << k.acked.back() + 1 << " acknowledged writes";
        // The killed writer may have finished one more write it never reported.
        EXPECT_GE(r.store->getInt("last", -1), k.acked.back());
        EXPECT_LE(r.store->getInt("last", -1), k.acked.back() + 1);
        next = r.store->getInt("last", -1) + 1;
    }
}

}  // namespace
}  // namespace tw
