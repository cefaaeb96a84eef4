#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "engine/Engine.h"
#include "engine/Services.h"
#include "net/LocalHttpServer.h"
#include "platform/net/CurlHttp.h"
#include "platform/resources/FileAssetSource.h"

namespace tw {

// The real client inside a real engine loop, against a real local server.
struct HttpFixture : ::testing::Test {
    NullRenderer renderer;
    RecordingAudio audio;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<CurlHttp> http;
    LocalHttpServer local;
    std::string base;

    void SetUp() override {
        EngineConfig cfg;
        cfg.scenes = std::make_shared<FileAssetSource>(std::string(TWINLINE_SOURCE_DIR) + "/tests/net/scenes");
        engine = std::make_unique<Engine>(cfg, renderer, audio);
        http = std::make_unique<CurlHttp>(engine->tasks());
        Services::http = http.get();
    }
    void TearDown() override {
        // Client first: the server's stop() waits for the client's kept-alive connections.
        http->shutdown();
        local.stop();
        Services::http = nullptr;
        engine.reset();
        http.reset();
    }
    void startServer() { base = local.start(); }

    // Runs frames until `done` holds or `seconds` of real time pass; true if it held.
    template <class Pred>
    bool runUntil(Pred done, double seconds = 10) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            engine->step(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void runFor(double seconds) {
        runUntil([] { return false; }, seconds);
    }

    // Sends and waits for the answer; fails the test on a hang.
    HttpResponse fetch(HttpRequest request, double seconds = 10) {
        std::optional<HttpResponse> got;
        http->send(std::move(request), [&](const HttpResponse& r) { got = r; });
        EXPECT_TRUE(runUntil([&] { return got.has_value(); }, seconds)) << "no answer";
        return got.value_or(HttpResponse{});
    }
};

}  // namespace tw
