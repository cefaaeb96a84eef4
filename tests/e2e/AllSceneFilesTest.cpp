#include <gtest/gtest.h>

#include <filesystem>

#include "app/GameHost.h"
#include "engine/Engine.h"

namespace tw {

// Every scene the game loads by name (assets/scenes/<Name>.json, upper-case first letter;
// lower-case files and panels/ are data and includes) builds with the real controllers, and
// every handler its controls name is bound. A broken binding fails here, not for a player.
TEST(AllSceneFiles, EverySceneLoadsAndRunsAFewFrames) {
    std::string dir = std::string(TWINLINE_SOURCE_DIR) + "/assets/scenes";
    int scenes = 0;
    for (auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string file = entry.path().filename().string();
        if (!entry.is_regular_file() || entry.path().extension() != ".json" || !std::isupper(file[0]))
            continue;
        std::string name = entry.path().stem().string();
        SCOPED_TRACE(file);
        NullRenderer renderer;
        RecordingAudio audio;
        GameHost host;
        HostConfig cfg;
        cfg.memoryStore = true;
        cfg.seed = 1;
        cfg.sceneDir = dir;
        std::string error;
        ASSERT_TRUE(host.open(cfg, renderer, audio, error)) << error;
        ASSERT_TRUE(host.loadScene(name, error)) << error;
        for (int i = 0; i < 5; ++i) host.engine().step(1.0f / 60);
        EXPECT_TRUE(host.engine().loadError().empty()) << host.engine().loadError();
        ++scenes;
    }
    EXPECT_GE(scenes, 2) << "Title and Main at least";
}

TEST(AllSceneFiles, StartCheckNamesAMissingFirstScene) {
    std::string error;
    EXPECT_FALSE(checkSceneFiles(std::string(TWINLINE_SOURCE_DIR) + "/assets/scenes", "Nowhere", error));
    EXPECT_NE(error.find("Nowhere.json"), std::string::npos) << error;
    EXPECT_TRUE(checkSceneFiles(std::string(TWINLINE_SOURCE_DIR) + "/assets/scenes", "Title", error))
        << error;
}

}  // namespace tw
