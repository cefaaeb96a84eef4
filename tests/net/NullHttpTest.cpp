/*
 * Checks the HTTP service that works without a network, inside a running engine. Requests only
 * queue up at first; one engine step then answers "offline" to the request that was neither
 * cancelled nor owned by a node of the scene just replaced.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/NullHttp.h"
#include "engine/Services.h"
#include "platform/resources/FileAssetSource.h"

namespace tw {

TEST(NullHttp, AnswersOfflineOnTheNextFrameAndHonoursOwners) {
    NullRenderer renderer;
    RecordingAudio audio;
    EngineConfig cfg;
    cfg.scenes = std::make_shared<FileAssetSource>(std::string(TWINLINE_SOURCE_DIR) + "/tests/net/scenes");
    Engine engine(cfg, renderer, audio);
    NullHttp http;
    Services::http = &http;

    Node* owner = engine.scene().createNode("Owner", NodeKind::Empty);
    std::vector<std::string> got;
    http.postForm("http://127.0.0.1:1/login/1", "a=1",
                  [&](const HttpResponse& r) { got.push_back(r.error); });
    http.getBytes(
        "http://127.0.0.1:1/p.png", 10, [&](const HttpResponse&) { got.push_back("owned"); }, owner->id());
    HttpRequestId cancelled =
        http.getBytes("http://x/", 10, [&](const HttpResponse&) { got.push_back("x"); });
    http.cancel(cancelled);
    EXPECT_TRUE(got.empty());
    std::string error;
    ASSERT_TRUE(engine.loadSceneNow("Lobby", error)) << error;  // the owner goes now
    engine.step(1.0f / 60);
    // The global must not go on pointing at the local `http`. The count below shows that dropped
    // requests are not left in flight either.
    Services::http = nullptr;
    EXPECT_EQ(got, std::vector<std::string>{"offline"});
    EXPECT_EQ(http.inFlight(), 0u);
}

}  // namespace tw
