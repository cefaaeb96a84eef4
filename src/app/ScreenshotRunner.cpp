/*
 * Draws one scene without a window and saves the picture: it checks the scene files, opens a
 * GameHost on a headless renderer, steps the engine and takes the screenshot.
 */
#include <spdlog/spdlog.h>

#include <iostream>

#include "app/GameHost.h"
#include "app/Runners.h"
#include "platform/headless/HeadlessRenderer.h"
#include "platform/resources/ResourceLibrary.h"

namespace tw {

int runScreenshot(const AppOptions& o) {
    std::string error;
    std::string sceneDir = assetDir() + "/scenes";
    if (!checkSceneFiles(sceneDir, o.scene, error)) {
        std::cerr << "twinline: " << error << "\n";
        return 1;
    }
    // Declared before the host, as are the renderer and audio, so that they are destroyed after
    // it.
    ResourceLibrary library(assetDir());
    HeadlessRenderer renderer(&library);
    RecordingAudio audio;
    GameHost host;
    HostConfig hc;
    hc.library = &library;
    hc.assetDir = assetDir();
    hc.dataDirFlag = o.dataDir;
    hc.memoryStore = o.dataDir.empty();  // a picture never touches the player's saves unless asked
    // Without a given seed a fixed one is used, so that random choices repeat from run to run.
    hc.seed = o.seed ? o.seed : std::optional<uint64_t>(1);
    hc.width = o.width;
    hc.height = o.height;
    hc.lang = o.lang;
    hc.sceneDir = sceneDir;
    hc.server = o.server;
    hc.serverFallback = "none";
    if (!host.open(hc, renderer, audio, error) || !host.loadScene(o.scene, error)) {
        std::cerr << "twinline: " << error << "\n";
        return 1;
    }
    // Game time advances by a fixed step, not by the clock: 60 frames are one second.
    for (int i = 0; i < o.frames && !host.quitRequested(); ++i) host.engine().step(1.0f / 60);
    if (!host.engine().screenshot(o.screenshot, error)) {
        std::cerr << "twinline: " << error << "\n";
        return 1;
    }
    spdlog::info("wrote {}", o.screenshot);
    return 0;
}

}  // namespace tw
