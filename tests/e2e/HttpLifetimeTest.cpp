/*
 * Checks that an answer from the network reaches its callback only while somebody still wants it.
 * Requests run on the client's own thread against a local server; their answers wait in the
 * engine's task queue, and the callbacks run when the engine steps. An owner node, its scene, the
 * client or a cancel can go away at each of these stages, and the tests stop a request at a chosen
 * one by holding the server back or by not stepping the engine. The last two cover many requests
 * at once and the client as the game host sets it up.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>

#include "app/GameHost.h"
#include "net/HttpFixture.h"

namespace tw {

using HttpLifetime = HttpFixture;

namespace {
// Waits, without stepping the engine, until an answer sits in the task queue.
bool answerQueued(Engine& engine) {
    // Waits 5000 times at least a millisecond, then gives up, so a lost answer fails the caller's
    // assertion instead of hanging the test.
    for (int i = 0; i < 5000 && engine.tasks().empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return !engine.tasks().empty();
}
}  // namespace

TEST_F(HttpLifetime, OwnerDestroyedWhileTheServerWorksGetsNoAnswer) {
    // Atomic, because the server's thread raises it while the test's thread polls it.
    std::atomic<int> arrived{0};
    local.server.Get("/gate", [&](const httplib::Request&, httplib::Response& res) {
        ++arrived;
        while (!local.released) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        res.set_content("late", "text/plain");
    });
    local.server.Get("/now", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("now", "text/plain");
    });
    startServer();
    Node* panel = engine->scene().createNode("AccountPanel", NodeKind::Empty);
    int ownedCalls = 0;
    // The node's id as last argument ties the callback to the panel: once the panel is destroyed,
    // the callback must not run.
    http->getBytes(
        base + "/gate", 1000, [&](const HttpResponse&) { ++ownedCalls; }, panel->id());
    // Once the handler has counted the request, it is certainly at the server and unanswered when
    // the panel goes.
    ASSERT_TRUE(runUntil([&] { return arrived == 1; }));
    // Destroyed from inside a frame, as game code does it.
    engine->timers().after(0, [panel] { panel->destroy(); });
    engine->step(1.0f / 60);
    EXPECT_EQ(engine->scene().find("AccountPanel"), nullptr);
    // The request is forgotten at once, while the server still holds it; nothing waits for the
    // answer.
    EXPECT_EQ(http->inFlight(), 0u);
    local.released = true;

    // Later requests still work, and the dropped one never calls back.
    HttpRequest req;
    req.url = base + "/now";
    EXPECT_EQ(fetch(req).body, "now");
    runFor(0.2);
    EXPECT_EQ(ownedCalls, 0);
}

TEST_F(HttpLifetime, AnswerQueuedWhenItsSceneIsReplacedIsDropped) {
    local.server.Get("/now", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("now", "text/plain");
    });
    startServer();
    std::string error;
    // The owner is created in this scene, so loading the next one destroys it.
    ASSERT_TRUE(engine->loadSceneNow("Lobby", error)) << error;
    Node* owner = engine->scene().createNode("Ranking", NodeKind::Empty);
    int calls = 0;
    http->getBytes(
        base + "/now", 1000, [&](const HttpResponse&) { ++calls; }, owner->id());
    // The answer is already on the main thread's queue when the scene goes.
    ASSERT_TRUE(answerQueued(*engine));
    // The scene is replaced directly, without a step in between; a step could deliver the queued
    // answer while the owner still lives.
    ASSERT_TRUE(engine->loadSceneNow("Play", error)) << error;
    runFor(0.1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(http->inFlight(), 0u);
}

TEST_F(HttpLifetime, AnswerQueuedWhenTheClientIsGoneIsDropped) {
    local.server.Get("/now", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("now", "text/plain");
    });
    startServer();
    int calls = 0;
    // No owner is given, so only the loss of the client can keep this callback from running.
    http->getBytes(base + "/now", 1000, [&](const HttpResponse&) { ++calls; });
    ASSERT_TRUE(answerQueued(*engine));
    // The shared pointer to the client is cleared before the client is destroyed, so nobody can
    // reach it in between.
    Services::http = nullptr;
    http.reset();
    // The new client uses the same task queue, in which the old client's answer still waits.
    // Running that answer must neither touch the destroyed client nor call back through the new
    // one.
    http = std::make_unique<CurlHttp>(engine->tasks());  // for TearDown
    runFor(0.1);
    EXPECT_EQ(calls, 0);
}

TEST_F(HttpLifetime, CancelledRequestNeverCallsBack) {
    local.server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        // The delay leaves time for the cancel to come before the answer.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        res.set_content("done", "text/plain");
    });
    startServer();
    int calls = 0;
    HttpRequestId id = http->getBytes(base + "/slow", 1000, [&](const HttpResponse&) { ++calls; });
    http->cancel(id);
    http->cancel(id);      // twice is harmless
    http->cancel(999999);  // unknown ids too
    // Far longer than the server's 50 ms, so an answer that slipped through would have been
    // delivered by now.
    runFor(0.4);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(http->inFlight(), 0u);
}

TEST_F(HttpLifetime, ShutdownWithRequestsInFlightIsPromptAndSilent) {
    local.server.Get("/stall", [&](const httplib::Request&, httplib::Response& res) {
        while (!local.released) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        res.set_content("late", "text/plain");
    });
    startServer();
    int calls = 0;
    for (int i = 0; i < 5; ++i) {
        http->getBytes(base + "/stall", 1000, [&](const HttpResponse&) { ++calls; });
    }
    // Gives the requests time to get under way, so that shutdown meets them in flight.
    runFor(0.1);
    auto t0 = std::chrono::steady_clock::now();
    http->shutdown();
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The server is still holding all five requests, so a shutdown that waited for their answers
    // would not come back in time.
    EXPECT_LT(took, 1.0);
    EXPECT_EQ(http->inFlight(), 0u);
    // Sends after shutdown are refused, and nothing calls back any more.
    EXPECT_EQ(http->getBytes(base + "/stall", 1000, [&](const HttpResponse&) { ++calls; }), 0u);
    // Released only after the measurement; the late answers now go out, and the run below shows
    // that none is delivered.
    local.released = true;
    runFor(0.3);
    EXPECT_EQ(calls, 0);
}

TEST_F(HttpLifetime, ManyRequestsInFlightEachGetTheirOwnAnswer) {
    std::mutex m;
    // The client's port identifies a connection, so the size of this set is the number of
    // connections opened.
    std::set<int> ports;
    local.server.Post("/echo", [&](const httplib::Request& req, httplib::Response& res) {
        {
            // The server may run several handlers at once, and they share the set.
            std::lock_guard<std::mutex> lock(m);
            ports.insert(req.remote_port);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The number comes back from the query and the body from the form: request 3 must get
        // "n=3;body=21". A mixed-up answer shows in either half.
        res.set_content("n=" + req.get_param_value("n") + ";" + req.body, "text/plain");
    });
    // Reuse needs the connection kept between answers.
    local.server.set_keep_alive_timeout(1);
    startServer();
    constexpr int kRequests = 200;
    std::vector<std::string> answers(kRequests);
    int done = 0;
    for (int i = 0; i < kRequests; ++i) {
        http->postForm(base + "/echo?n=" + std::to_string(i), "body=" + std::to_string(i * 7),
                       [&, i](const HttpResponse& r) {
                           // A failure is stored as text and counted too, so the loop below
                           // reports its reason instead of the wait timing out. The index i is
                           // captured by value, since the loop has moved on by then.
                           answers[i] = r.failed() ? "failed: " + r.errorText() : r.body;
                           ++done;
                       });
    }
    // The engine has not stepped since the first send, so no request can be finished yet, even if
    // its answer has arrived.
    EXPECT_EQ(http->inFlight(), size_t(kRequests));
    ASSERT_TRUE(runUntil([&] { return done == kRequests; }, 30)) << done << " answered";
    for (int i = 0; i < kRequests; ++i) {
        EXPECT_EQ(answers[i], "n=" + std::to_string(i) + ";body=" + std::to_string(i * 7));
    }
    // Connections are kept and reused: a handful serve all of them.
    std::lock_guard<std::mutex> lock(m);
    EXPECT_LE(ports.size(), 16u);
}

// The game host wires the real client for both backends and stops it at close.
TEST(HttpHost, HostWiresTheClientAndStopsItAtClose) {
    LocalHttpServer local;
    local.server.Get("/stall", [&](const httplib::Request&, httplib::Response& res) {
        while (!local.released) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        res.set_content("late", "text/plain");
    });
    local.server.Get(
        "/hi", [](const httplib::Request&, httplib::Response& res) { res.set_content("hi", "text/plain"); });
    // On Linux this directory has one entry for each thread of the process.
    auto threads = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                             std::filesystem::directory_iterator{});
    };
    // Taken before the server starts, so the count at the end matches only when both the server's
    // and the host's threads are gone.
    const auto threadsBefore = threads();
    std::string base = local.start();

    NullRenderer renderer;
    RecordingAudio audio;
    GameHost host;
    HostConfig cfg;
    cfg.memoryStore = true;
    cfg.seed = 1;
    std::string error;
    ASSERT_TRUE(host.open(cfg, renderer, audio, error)) << error;
    ASSERT_NE(Services::http, nullptr);
    ASSERT_NE(Services::notifications, nullptr);

    std::string body;
    Services::http->getBytes(base + "/hi", 100, [&](const HttpResponse& r) { body = r.body; });
    // Stepping the host's engine is what delivers the answer; the short sleep gives the network
    // time between steps.
    for (int i = 0; i < 2000 && body.empty(); ++i) {
        host.engine().step(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(body, "hi");

    int late = 0;
    Services::http->getBytes(base + "/stall", 100, [&](const HttpResponse&) { ++late; });
    auto t0 = std::chrono::steady_clock::now();
    // Closing has to abandon the stalled request, which the server has not answered.
    host.close();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 1.0);
    EXPECT_EQ(Services::http, nullptr);
    EXPECT_EQ(Services::notifications, nullptr);
    EXPECT_EQ(late, 0);
    // The server's threads must end before the count, or they would be taken for leftovers of the
    // host.
    local.stop();
    EXPECT_EQ(threads(), threadsBefore) << "the worker thread is gone";
}

}  // namespace tw
