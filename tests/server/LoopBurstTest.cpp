// The connection loops under a burst of new connections whose requests are answered partly by
// the loops and partly by the workers: the hand-overs between threads lose nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "http/ListenSocket.h"
#include "http/LoopGroup.h"
#include "http/WorkerPool.h"
#include "server/RawConnection.h"

namespace tw::server {
namespace {

TEST(LoopBurst, EveryRequestOnANewConnectionIsAnsweredWhateverThreadAnswersIt) {
    ListenResult listening = openListenSocket("127.0.0.1", 0, false);
    ASSERT_GE(listening.fd, 0) << listening.error;
    WorkerPool workers(8);
    auto group = std::make_unique<LoopGroup>(
        listening.fd, 8, ConnectionLimits{}, workers,
        [](HttpRequest& req, AnswerTicket&) {
            // The pause keeps a worker busy for 200 µs, so its answer comes later than the loop
            // has finished reading the request.
            if (req.path == "/work") std::this_thread::sleep_for(std::chrono::microseconds(200));
            HttpResponse res;
            res.body = "{}";
            return res;
        },
        [](const HttpRequest& req) { return req.path == "/work"; });
    // run() holds its thread until stop() is called, hence a thread of its own.
    std::thread server([&] { EXPECT_TRUE(group->run()); });
    constexpr int kClients = 32;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    std::atomic<int> sent{0}, lost{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < kClients; ++t) {
        clients.emplace_back([&, t] {
            for (int n = 0; std::chrono::steady_clock::now() < end; ++n) {
                test::RawConnection c(listening.port);
                // Neighbouring clients start on different paths and then alternate: client 0 asks
                // for /here first, client 1 for /work. Both kinds of answer are thus mixed
                // throughout the burst.
                const char* path = (t + n) % 2 ? "/work" : "/here";
                ++sent;
                // A request counts as lost when it cannot be sent or when anything but exactly one
                // answer comes back.
                if (!c.trySend(std::string("GET ") + path +
                               " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n") ||
                    test::RawConnection::answersIn(c.readAnswers(1)) != 1) {
                    ++lost;
                }
            }
        });
    }
    // The clients finish before the group stops; otherwise a shutdown could cut off a request and
    // count it as lost.
    for (auto& c : clients) c.join();
    EXPECT_EQ(lost.load(), 0) << "of " << sent.load();
    group->stop();
    server.join();
}

}  // namespace
}  // namespace tw::server
