// Clients that are slow, idle, too many or too large cost the others nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/RawConnection.h"
#include "server/ServerFixture.h"

namespace tw::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The servers of these tests have 16 workers: more slow clients than that would hold a server
// up that gave each connection a thread.
class ConnectionLimits : public ServerFixture {
protected:
    // The request timeout of 2 is far below the 5 s of trickling, and the cap of 200 lies above
    // the 100 sockets the largest test opens, so the cap does not interfere here.
    std::vector<std::string> extraArgs() const override {
        return {"--request-timeout", "2", "--max-connections", "200"};
    }
};

TEST_P(ConnectionLimits, TricklingHeadersNeitherHoldOthersUpNorOutlastTheRequestDeadline) {
    const int port = server->process().port();
    constexpr int kSlow = 20;
    std::vector<std::unique_ptr<RawConnection>> slow;
    // Both vectors run parallel to slow: index i is the same connection in all three.
    std::vector<std::string> received(kSlow);
    std::vector<bool> sendFailed(kSlow, false);
    for (int i = 0; i < kSlow; ++i) {
        slow.push_back(std::make_unique<RawConnection>(port));
        ASSERT_TRUE(slow.back()->connected());
        // The empty line that would end the headers is left out, so the server has to keep waiting
        // for the rest.
        ASSERT_TRUE(slow.back()->trySend("POST /login/1 HTTP/1.1\r\nHost: x\r\n"));
    }
    // One header line a second for 5 s, well past the 2 s deadline.
    for (int second = 0; second < 5; ++second) {
        const auto t0 = Clock::now();
        // Asked while all 20 unfinished requests are pending. With 16 workers, a server that tied
        // one up for each connection would have none left to answer.
        Answer health = server->request("GET", "/health");
        EXPECT_EQ(health.status, 200) << "second " << second;
        EXPECT_LT(Clock::now() - t0, 1s) << "second " << second;
        for (int i = 0; i < kSlow; ++i) {
            // Reading comes before writing because the 408 can arrive in any round, and writing to
            // a connection the peer has closed can bring a reset that discards unread input.
            received[static_cast<std::size_t>(i)] += slow[static_cast<std::size_t>(i)]->readNow();
            if (!sendFailed[static_cast<std::size_t>(i)]) {
                sendFailed[static_cast<std::size_t>(i)] =
                    !slow[static_cast<std::size_t>(i)]->trySend("X-Slow: " + std::to_string(second) + "\r\n");
            }
        }
        std::this_thread::sleep_for(1s);
    }
    for (int i = 0; i < kSlow; ++i) {
        auto& c = *slow[static_cast<std::size_t>(i)];
        const std::string in = received[static_cast<std::size_t>(i)] + c.readNow();
        // rfind with position 0 can match only at the very start, so this tests for a prefix: the
        // 408 must be the first thing the server sent.
        EXPECT_EQ(in.rfind("HTTP/1.1 408 ", 0), 0u) << "connection " << i << ": " << in;
        // Either sign proves the close: an earlier send that failed, or the end of the stream seen
        // now.
        EXPECT_TRUE(sendFailed[static_cast<std::size_t>(i)] || c.closedByPeer(1000)) << "connection " << i;
    }
}

TEST_P(ConnectionLimits, IdleSocketsDelayNobody) {
    std::vector<std::unique_ptr<RawConnection>> idle;
    // These sockets never send a byte, so the server holds 100 connections without a request to
    // work on.
    for (int i = 0; i < 100; ++i) {
        idle.push_back(std::make_unique<RawConnection>(server->process().port()));
        ASSERT_TRUE(idle.back()->connected());
    }
    Clock::duration slowest{};
    for (int i = 0; i < 20; ++i) {
        const auto t0 = Clock::now();
        EXPECT_EQ(server->request("GET", "/health").status, 200);
        // Keeps the worst of the 20 times, so one delayed answer is enough to fail the test; an
        // average would hide it.
        slowest = std::max(slowest, Clock::now() - t0);
    }
    EXPECT_LT(slowest, 500ms);
}

TEST_P(ConnectionLimits, HugeHeadersAreRefusedEarlyAndTheConnectionClosed) {
    RawConnection c(server->process().port());
    ASSERT_TRUE(c.connected());
    ASSERT_TRUE(c.trySend("GET /health HTTP/1.1\r\nHost: x\r\n"));
    std::string chunk;
    // 64 lines of 1014 or 1015 bytes make a chunk of 64,950 bytes. It holds no empty line, so the
    // headers never end however often it is sent.
    for (int i = 0; i < 64; ++i)
        chunk += "X-Filler-" + std::to_string(i) + ": " + std::string(1000, 'a') + "\r\n";
    std::size_t sent = 0;
    std::string in;
    bool refused = false;
    // The 64 MiB bound ends the loop even if the server goes on reading. Input is collected after
    // each send, so an early 431 is kept should the connection be reset later.
    while (sent < 64u * 1024 * 1024) {
        if (!c.trySend(chunk)) {
            refused = true;
            break;
        }
        sent += chunk.size();
        in += c.readNow();
    }
    in += c.readNow();
    // The close may show as a failed send inside the loop or, if the loop ran to its end, as the
    // end of the stream.
    EXPECT_TRUE(refused || c.closedByPeer(3000));
    EXPECT_LT(sent, 32u * 1024 * 1024);  // what the socket buffers hold at most, and a little more
    EXPECT_EQ(in.rfind("HTTP/1.1 431 ", 0), 0u) << in.substr(0, 200);
    EXPECT_EQ(server->request("GET", "/health").status, 200);
}

class ConnectionCap : public ServerFixture {
protected:
    std::vector<std::string> extraArgs() const override {
        // The connections sit idle between requests, so the keep-alive has to outlast the test:
        // one closed for idleness would free a place and let the extra one in.
        return {"--max-connections", "5", "--keep-alive", "30"};
    }
};

TEST_P(ConnectionCap, ConnectionsOverTheCapAreRefusedAtOnce) {
    const int port = server->process().port();
    const std::string health = "GET /health HTTP/1.1\r\nHost: x\r\n\r\n";
    std::vector<std::unique_ptr<RawConnection>> open;
    for (int i = 0; i < 5; ++i) {
        open.push_back(std::make_unique<RawConnection>(port));
        open.back()->send(health);
        // Waiting for each answer makes sure the server has taken this connection before the next
        // one is opened, so the five places are surely filled when the sixth arrives.
        ASSERT_EQ(RawConnection::answersIn(open.back()->readAnswers(1)), 1) << "connection " << i;
    }
    {
        RawConnection extra(port);
        ASSERT_TRUE(extra.connected());
        const auto t0 = Clock::now();
        // Nothing is sent on this connection: the 503 has to come on connecting, without a
        // request.
        const std::string in = extra.readUntil("\r\n\r\n");
        EXPECT_EQ(in.rfind("HTTP/1.1 503 ", 0), 0u) << in;
        EXPECT_TRUE(extra.closedByPeer(1000));
        EXPECT_LT(Clock::now() - t0, 1s);
    }
    // The five are still served, and a closed one makes room.
    open[0]->send(health);
    EXPECT_EQ(RawConnection::answersIn(open[0]->readAnswers(1)), 1);
    open.pop_back();
    bool admitted = false;
    // The server may notice the closed connection a little late, so admission is retried up to 40
    // times with 50 ms pauses, about 2 s of waiting in all.
    for (int tries = 0; tries < 40 && !admitted; ++tries) {
        RawConnection next(port);
        next.send(health);
        admitted = next.readUntil("\r\n\r\n").rfind("HTTP/1.1 200 ", 0) == 0;
        if (!admitted) std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(admitted);
}

INSTANTIATE_TEST_SUITE_P(Storage, ConnectionLimits, ::testing::Values("sqlite"), storageName);
INSTANTIATE_TEST_SUITE_P(Storage, ConnectionCap, ::testing::Values("sqlite"), storageName);

}  // namespace
}  // namespace tw::test
