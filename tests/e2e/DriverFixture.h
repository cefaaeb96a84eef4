/*
 * Gives each driver test its own session and data folder, and turns commands into JSON answers
 * without a second process. Tests call startDrive first when they need the probe scene, then send
 * for well-formed commands.
 */
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "app/DriverSession.h"

namespace tw {

// A driver session in this process, on a fresh data folder.
struct DriverFixture : ::testing::Test {
    std::filesystem::path dataDir;
    std::unique_ptr<DriverSession> session;

    void SetUp() override {
        // The process id and test name keep parallel runs apart; leftovers under the same name are
        // removed next.
        dataDir = std::filesystem::temp_directory_path() /
                  ("tw_driver_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dataDir);
        session = std::make_unique<DriverSession>(AppOptions{});
    }
    void TearDown() override {
        // The session ends before its folder is deleted, so nothing in it still uses the files.
        session.reset();
        // TWINLINE_KEEP_TEST_FILES=1 keeps the screenshots for a look.
        if (!std::getenv("TWINLINE_KEEP_TEST_FILES")) std::filesystem::remove_all(dataDir);
    }
    nlohmann::json send(const nlohmann::json& cmd) { return sendLine(cmd.dump()); }
    // Takes raw text, so tests can also send lines that are not valid JSON.
    nlohmann::json sendLine(const std::string& line) {
        bool quit = false;
        return session->handle(line, quit);
    }
    // Starts the test scene folder's "Drive" scene.
    nlohmann::json startDrive(int w = 1280, int h = 720) {
        return send({{"cmd", "start"},
                     {"dataDir", dataDir.string()},
                     {"sceneDir", std::string(TWINLINE_SOURCE_DIR) + "/tests/e2e/scenes"},
                     {"scene", "Drive"},
                     {"seed", 7},
                     {"width", w},
                     {"height", h}});
    }
};

}  // namespace tw
