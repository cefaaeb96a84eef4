/*
 * Drives the HTTP client into failures of the transport: a stalled reply, a refused port, a
 * connection that never opens and a body over the limit. Each test prepares a server route or a
 * raw loopback socket, then calls fetch(), which steps the engine until the answer callback has
 * run. What counts is that the caller still gets an answer, marked as a transport failure and with
 * an error text. Real clocks are involved, so the timed tests check a range and not an exact
 * duration.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <memory>

#include "net/HttpFixture.h"

namespace tw {

using HttpFailure = HttpFixture;

namespace {
// A port on 127.0.0.1 that nothing listens on.
int closedPort() {
    // The zeroed address asks for port 0, so the system picks a free port and getsockname reads
    // back which one. listen() is never called, and the socket is closed before the number is
    // used, so a connection to it is refused.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    // The port is kept in network byte order; the URL needs it in the order of the host.
    return ntohs(a.sin_port);
}
}  // namespace

TEST_F(HttpFailure, StalledServerTimesOut) {
    local.server.Post("/stall", [&](const httplib::Request&, httplib::Response& res) {
        while (!local.released) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        res.set_content("late", "text/plain");
    });
    startServer();
    HttpRequest req;
    req.method = HttpMethod::Post;
    req.url = base + "/stall";
    req.body = "a=1";
    // Far below the 10 seconds that fetch() itself waits, so it is the client that ends the wait
    // and not the test helper.
    req.timeoutSeconds = 0.3;
    auto t0 = std::chrono::steady_clock::now();
    HttpResponse r = fetch(req);
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_TRUE(r.transportFailed());
    EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
    EXPECT_TRUE(r.body.empty());
    // The lower bound shows that the client really waited and did not fail at once, with 0.05 s of
    // slack for timers. The upper bound leaves room for a slow machine.
    EXPECT_GE(took, 0.25);
    EXPECT_LT(took, 5.0);
    // A request that timed out must also leave the client's count of running requests.
    EXPECT_EQ(http->inFlight(), 0u);
}

TEST_F(HttpFailure, RefusedConnectionIsATransportError) {
    HttpRequest req;
    req.url = "http://127.0.0.1:" + std::to_string(closedPort()) + "/login/1";
    HttpResponse r = fetch(req);
    EXPECT_TRUE(r.transportFailed());
    // Status 0 means that no HTTP answer arrived at all.
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.errorText().empty());
}

TEST_F(HttpFailure, BodiesOverTheLimitAreRefusedWithoutBeingKept) {
    // Streams 64 KiB chunks until the client hangs up (or 256 MiB), with or without a length.
    // Held by the handlers: a server thread may still be writing after the test body ends.
    struct Sent {
        // Atomic because server threads add to them while the test thread reads them.
        std::atomic<size_t> chunked{0}, sized{0};
        const std::string chunk = std::string(64 << 10, 'z');
    };
    auto sent = std::make_shared<Sent>();
    local.server.Get("/endless", [sent](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/json", [sent](size_t, httplib::DataSink& sink) {
            // A failed write means that the client has hung up. The 256 MiB cap ends the stream
            // even for a client that never does.
            if (sent->chunked > (size_t(256) << 20) || !sink.write(sent->chunk.data(), sent->chunk.size())) {
                sink.done();
                return false;
            }
            sent->chunked += sent->chunk.size();
            return true;
        });
    });
    local.server.Get("/sized", [sent](const httplib::Request&, httplib::Response& res) {
        // The length is announced up front here, unlike in the chunked route. 1 GiB is exactly
        // 16384 chunks of 64 KiB, so writing whole chunks fits the announced size.
        res.set_content_provider(size_t(1) << 30, "image/png", [sent](size_t, size_t, httplib::DataSink& sink) {
            if (!sink.write(sent->chunk.data(), sent->chunk.size())) return false;
            sent->sized += sent->chunk.size();
            return true;
        });
    });
    startServer();

    for (const char* path : {"/endless", "/sized"}) {
        HttpRequest req;
        req.url = base + path;  // default limit: 1 MiB
        HttpResponse r = fetch(req, 20);
        EXPECT_TRUE(r.transportFailed()) << path;
        EXPECT_NE(r.error.find("too large"), std::string::npos) << path << ": " << r.error;
        EXPECT_TRUE(r.body.empty()) << path;
    }
    // The client stopped reading soon after the limit (the socket buffers hold a few MiB).
    EXPECT_LT(sent->chunked.load(), size_t(64) << 20);
    // 64 MiB lies well above the 1 MiB limit plus socket buffers and well below the 256 MiB or 1
    // GiB that a client reading to the end would draw.
    EXPECT_LT(sent->sized.load(), size_t(64) << 20);
}

// The limit is inclusive: with maxBodyBytes at 1000, a body of 1000 bytes is kept and one of 1001
// fails. The route takes the size from the query, so both cases share it.
TEST_F(HttpFailure, BodyExactlyAtTheLimitIsKept) {
    local.server.Get("/edge", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(std::string(std::stoul(req.get_param_value("n")), 'e'), "text/plain");
    });
    startServer();
    HttpRequest req;
    req.maxBodyBytes = 1000;
    req.url = base + "/edge?n=1000";
    EXPECT_EQ(fetch(req).body.size(), 1000u);
    req.url = base + "/edge?n=1001";
    EXPECT_TRUE(fetch(req).transportFailed());
}

// A listener whose accept queue is full drops new connection attempts, as a server behind a
// dead route does: only the connect timeout ends the wait.
TEST_F(HttpFailure, ConnectTimeoutEndsAConnectionThatNeverOpens) {
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // Even a backlog of 0 can let a connection in, which is why several fillers follow and not
    // just one.
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, so that connect returns at once for the fillers that find the queue full.
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        fillers.push_back(fd);
    }
    // Gives the system time to settle the fillers, so the queue is full before the measured
    // request starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    HttpRequest req;
    req.url = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/login/1";
    req.connectTimeoutSeconds = 0.3;
    // The total limit is set high on purpose: an end before 5 seconds can then come only from the
    // connect limit of 0.3.
    req.timeoutSeconds = 20;
    auto t0 = std::chrono::steady_clock::now();
    HttpResponse r = fetch(req, 20);
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_TRUE(r.transportFailed());
    // curl words it "Timeout was reached" or "Connection timeout after N ms", by where it stopped.
    std::string lower = r.error;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(lower.find("timeout") != std::string::npos || lower.find("timed out") != std::string::npos)
        << r.error;
    EXPECT_GE(took, 0.25);
    EXPECT_LT(took, 5.0);
    // The fillers stay open until the measurement is over, so they hold their places in the queue
    // throughout.
    for (int fd : fillers) ::close(fd);
    ::close(listener);
}

}  // namespace tw
