// Many clients at once, each opening a new connection per request (logins, registrations, files
// of the browser game): every request gets its answer, and the server still answers afterwards.
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "server/LiveServer.h"
#include "server/RawConnection.h"

namespace tw::test {
namespace {

using Clock = std::chrono::steady_clock;

// Sends one request on a new connection and reads until the server closes it; true when a whole
// answer came within `limitMs`.
bool answeredOnNewConnection(int port, const std::string& request, int limitMs) {
    RawConnection conn(port);
    if (!conn.connected() || !conn.trySend(request)) return false;
    const auto until = Clock::now() + std::chrono::milliseconds(limitMs);
    std::string in;
    while (RawConnection::answersIn(in) == 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) return false;
        std::string more = conn.readNowOrWait(static_cast<int>(left));
        if (more.empty()) return false;  // closed without a whole answer, or out of time
        in += more;
    }
    return true;
}

std::string post(const std::string& path, const std::string& body) {
    return formPost(path, body, "Connection: close\r\n");
}

const std::string kHealth = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";

// Forks the server on two cores, as a small machine has, while the clients run anywhere.
class OnTwoCores {
public:
    OnTwoCores() {
        sched_getaffinity(0, sizeof(_saved), &_saved);
        cpu_set_t two;
        CPU_ZERO(&two);
        int picked = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && picked < 2; ++cpu) {
            if (CPU_ISSET(cpu, &_saved)) {
                CPU_SET(cpu, &two);
                ++picked;
            }
        }
        sched_setaffinity(0, sizeof(two), &two);
    }
    ~OnTwoCores() { sched_setaffinity(0, sizeof(_saved), &_saved); }

private:
    cpu_set_t _saved;
};

TEST(Burst, EveryRequestOnANewConnectionIsAnsweredAndTheServerStillAnswersAfter) {
    LiveServer server("sqlite");
    const std::string web = server.dataDir() + "-web";
    std::filesystem::create_directories(web);
    std::ofstream(web + "/index.html") << "<!doctype html><title>Twinline</title>";
    {
        OnTwoCores pinned;
        ASSERT_EQ(server.start({"--web", web, "--request-timeout", "3"}), "");
    }
    const int port = server.process().port();
    ASSERT_FALSE(server.registerUser("burst_owner").token.empty());

    constexpr int kClients = 64;
    const auto burstFor = std::chrono::milliseconds(2500);
    // Within the request timeout, with room for a loaded machine.
    constexpr int kAnswerWithinMs = 6000;
    std::atomic<int> sent{0}, unanswered{0};
    std::vector<std::thread> clients;
    const auto end = Clock::now() + burstFor;
    for (int t = 0; t < kClients; ++t) {
        clients.emplace_back([&, t] {
            for (int n = 0; Clock::now() < end; ++n) {
                std::string request;
                switch ((t + n) % 3) {
                    case 0:
                        request = post("/login/1", "username=burst_owner&user_pass=wrong-pass");
                        break;
                    case 1:
                        request = post("/register/1",
                                       "username=b" + std::to_string(t) + "_" + std::to_string(n) +
                                           "&user_pass=secret-pass&user_email=b" + std::to_string(t) + "_" +
                                           std::to_string(n) + "%40example.com");
                        break;
                    default:
                        request = "GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
                }
                ++sent;
                if (!answeredOnNewConnection(port, request, kAnswerWithinMs)) ++unanswered;
            }
        });
    }
    // /health on new connections during the burst: how long it takes to answer.
    std::vector<double> healthMs;
    while (Clock::now() < end) {
        const auto t0 = Clock::now();
        if (answeredOnNewConnection(port, kHealth, kAnswerWithinMs))
            healthMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (auto& c : clients) c.join();
    std::sort(healthMs.begin(), healthMs.end());
    const double p99 =
        healthMs.empty() ? -1 : healthMs[std::min(healthMs.size() - 1, healthMs.size() * 99 / 100)];
    std::printf("burst: %d of %d answered; /health p99 %.1f ms over %zu\n", sent.load() - unanswered.load(),
                sent.load(), p99, healthMs.size());
    EXPECT_EQ(unanswered.load(), 0) << "of " << sent.load();

    // Then a burst of new /health connections, all answered.
    std::atomic<int> healthUnanswered{0};
    std::vector<std::thread> probes;
    for (int i = 0; i < 100; ++i) {
        probes.emplace_back([&] {
            if (!answeredOnNewConnection(port, kHealth, 5000)) ++healthUnanswered;
        });
    }
    for (auto& p : probes) p.join();
    EXPECT_EQ(healthUnanswered.load(), 0) << "of 100 new /health connections";
    EXPECT_EQ(server.process().stop(), 0) << server.process().stderrText();
    EXPECT_EQ(server.process().stderrText().find("Sanitizer"), std::string::npos)
        << server.process().stderrText();
    std::filesystem::remove_all(web);
}

}  // namespace
}  // namespace tw::test
