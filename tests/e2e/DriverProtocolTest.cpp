/*
 * Drives the game in-process through the fixture, one JSON command at a time, and checks both the
 * answers and the state that later commands report. Most tests begin with startDrive, which loads
 * the small Drive scene; its probe exposes tick, selection and removal counts through "state".
 * Order matters within a test, since commands change the running game and "state" also empties the
 * list of sounds.
 */
#include <gmock/gmock.h>

#include "DriverFixture.h"

namespace tw {

using nlohmann::json;

TEST_F(DriverFixture, BadLinesGetAnErrorAndTheDriverGoesOn) {
    ASSERT_TRUE(startDrive()["ok"]) << startDrive();
    // The cases go from broken syntax, through a wrong shape and an unknown command, to bad
    // arguments. The last value, 4294967296, is 2^32 and does not fit in 32 bits.
    const char* bad[] = {"{not json",
                         "[1,2]",
                         "{\"command\":\"state\"}",
                         "{\"cmd\":42}",
                         "{\"cmd\":\"fly\"}",
                         "{\"cmd\":\"tap\",\"x\":\"left\",\"y\":3}",
                         "{\"cmd\":\"advance\"}",
                         "{\"cmd\":\"advance\",\"frames\":-5}",
                         "{\"cmd\":\"load\"}",
                         "{\"cmd\":\"storeGet\",\"key\":\"k\",\"type\":\"float\"}",
                         "{\"cmd\":\"storeSet\",\"key\":\"k\",\"value\":1.5}",
                         "{\"cmd\":\"storeSet\",\"key\":\"k\",\"value\":4294967296}"};
    for (const char* line : bad) {
        json a = sendLine(line);
        EXPECT_EQ(a["ok"], false) << line;
        EXPECT_TRUE(a.contains("error") && a["error"].is_string() && !a["error"].get<std::string>().empty())
            << line;
    }
    // The same game must still be running: a refused line neither ends the driver nor changes the
    // scene.
    json s = send({{"cmd", "state"}});
    EXPECT_EQ(s["ok"], true);
    EXPECT_EQ(s["scene"], "Drive");
}

TEST_F(DriverFixture, StartReportsAMissingOrBrokenSceneWithTheFile) {
    json a = send({{"cmd", "start"},
                   {"dataDir", dataDir.string()},
                   {"sceneDir", std::string(TWINLINE_SOURCE_DIR) + "/tests/e2e/scenes"},
                   {"scene", "Nowhere"}});
    EXPECT_EQ(a["ok"], false);
    EXPECT_THAT(a["error"].get<std::string>(), ::testing::HasSubstr("Nowhere.json"));
    // After the failed start, "load" must refuse the missing scene as well.
    EXPECT_EQ(send({{"cmd", "load"}, {"scene", "Nowhere"}})["ok"], false);
}

TEST_F(DriverFixture, ControlsClickRefusesHiddenAndDisabledAndPauseStopsGameTime) {
    ASSERT_EQ(startDrive()["ok"], true);
    json s = send({{"cmd", "state"}});
    EXPECT_EQ(s["timeScale"], 1.0);
    EXPECT_EQ(s["controls"]["btnPause"]["visible"], true);
    EXPECT_EQ(s["controls"]["btnPause"]["enabled"], true);
    EXPECT_EQ(s["controls"]["btnPause"]["text"], "Pause");
    EXPECT_EQ(s["controls"]["btnLocked"]["enabled"], false);
    EXPECT_EQ(s["controls"]["btnContinue"]["visible"], false);
    EXPECT_FALSE(s.contains("board")) << "no board provider in this scene";

    // Each refusal must give its own reason, so a script can tell a disabled control from a hidden
    // or unknown one.
    EXPECT_THAT(send({{"cmd", "click"}, {"name", "btnLocked"}})["error"].get<std::string>(),
                ::testing::HasSubstr("disabled"));
    EXPECT_THAT(send({{"cmd", "click"}, {"name", "btnContinue"}})["error"].get<std::string>(),
                ::testing::HasSubstr("hidden"));
    EXPECT_THAT(send({{"cmd", "click"}, {"name", "nobody"}})["error"].get<std::string>(),
                ::testing::HasSubstr("no control"));

    // The probe counts whole seconds of game time, so two seconds from the start give 2 ticks.
    ASSERT_EQ(send({{"cmd", "advance"}, {"seconds", 2.0}})["ok"], true);
    EXPECT_EQ(send({{"cmd", "state"}})["probe"]["ticks"], 2);
    ASSERT_EQ(send({{"cmd", "click"}, {"name", "btnPause"}})["ok"], true);
    s = send({{"cmd", "state"}});
    EXPECT_EQ(s["timeScale"], 0.0);
    EXPECT_EQ(s["controls"]["pausePanel"]["visible"], true);
    // These five seconds pass with a time scale of 0, so the counter must stay at 2 and not reach
    // 7.
    send({{"cmd", "advance"}, {"seconds", 5}});
    EXPECT_EQ(send({{"cmd", "state"}})["probe"]["ticks"], 2) << "game time stands still while paused";
    ASSERT_EQ(send({{"cmd", "click"}, {"name", "btnContinue"}})["ok"], true);
    // 180 frames add 3 ticks, as a frame is 1/60 s: 2 before the pause and 3 after it make 5,
    // which the on-screen counter shows too.
    send({{"cmd", "advance"}, {"frames", 180}});
    EXPECT_EQ(send({{"cmd", "state"}})["probe"]["ticks"], 5);
    EXPECT_EQ(send({{"cmd", "state"}})["controls"]["counter"]["text"], "5");
}

TEST_F(DriverFixture, BackKeyTypeAndTapGoThroughTheRealInputPath) {
    ASSERT_EQ(startDrive()["ok"], true);
    // The first back opens the pause panel and the second closes it, which leaves the game running
    // for the tap below.
    send({{"cmd", "back"}});
    EXPECT_EQ(send({{"cmd", "state"}})["controls"]["pausePanel"]["visible"], true);
    send({{"cmd", "back"}});
    EXPECT_EQ(send({{"cmd", "state"}})["controls"]["pausePanel"]["visible"], false);

    json t = send({{"cmd", "type"}, {"name", "nameInput"}, {"text", "Hà Nội 서울 abc"}});
    ASSERT_EQ(t["ok"], true);
    // Counted in code points, not bytes: H, à, space, N, ộ, i, space, 서 make 8, though they take
    // 13 bytes in UTF-8. The answer returns the text as kept, not as sent.
    EXPECT_EQ(t["text"], "Hà Nội 서") << "the input keeps its 8 code points";
    EXPECT_EQ(send({{"cmd", "type"}, {"name", "btnPause"}, {"text", "x"}})["ok"], false);

    // A tap on the pause button's pixels clicks it; a tap off the screen is refused.
    EXPECT_EQ(send({{"cmd", "tap"}, {"x", 1280 - 20 - 80}, {"y", 20 + 28}})["ok"], true);
    // The tap landed at (1180, 48), the centre of a 160 x 56 button set 20 pixels in from the
    // top-right corner of a 1280-wide screen. A time scale of 0 shows that the button took it.
    EXPECT_EQ(send({{"cmd", "state"}})["timeScale"], 0.0);
    EXPECT_EQ(send({{"cmd", "tap"}, {"x", 5000}, {"y", 10}})["ok"], false);
}

TEST_F(DriverFixture, TapCellSelectsAndMatchesAndSoundsAreReportedOnce) {
    ASSERT_EQ(startDrive()["ok"], true);
    send({{"cmd", "state"}});  // drains sounds of the start
    // cellPoint names the pixel tapCell taps, and taps nothing itself.
    json point = send({{"cmd", "cellPoint"}, {"row", 0}, {"col", 0}});
    ASSERT_EQ(point["ok"], true) << point;
    // An empty list shows that cellPoint made no touch; this only holds because the earlier
    // "state" drained the start's sounds.
    EXPECT_EQ(send({{"cmd", "state"}})["sounds"], json::array());
    json tapped = send({{"cmd", "tapCell"}, {"row", 0}, {"col", 0}});
    ASSERT_EQ(tapped["ok"], true);
    EXPECT_EQ(tapped["x"], point["x"]);
    EXPECT_EQ(tapped["y"], point["y"]);
    json s = send({{"cmd", "state"}});
    // Tile index 0, where -1 means no selection.
    EXPECT_EQ(s["probe"]["selected"], 0);
    EXPECT_EQ(s["sounds"], json::array({"touch"}));
    EXPECT_EQ(send({{"cmd", "state"}})["sounds"], json::array()) << "sounds since the last state only";
    // The tiles' kinds are 1, 2, 1, so columns 0 and 2 match and both go: removed becomes 2.
    ASSERT_EQ(send({{"cmd", "tapCell"}, {"row", 0}, {"col", 2}})["ok"], true);
    s = send({{"cmd", "state"}});
    EXPECT_EQ(s["probe"]["removed"], 2);
    EXPECT_EQ(s["sounds"], json::array({"catchedGold"}));
    EXPECT_EQ(send({{"cmd", "tapCell"}, {"row", 0}, {"col", 0}})["ok"], false) << "the tile is gone";
    EXPECT_EQ(send({{"cmd", "cellPoint"}, {"row", 0}, {"col", 0}})["ok"], false) << "the tile is gone";
    // No tile ever stood at this cell; it is refused just like one whose tile was removed.
    EXPECT_EQ(send({{"cmd", "tapCell"}, {"row", 5}, {"col", 5}})["ok"], false);
}

TEST_F(DriverFixture, StoreValuesAreDurableAcrossStarts) {
    ASSERT_EQ(startDrive()["ok"], true);
    EXPECT_EQ(send({{"cmd", "storeSet"}, {"key", "ruby_total"}, {"value", 45}})["ok"], true);
    EXPECT_EQ(send({{"cmd", "storeSet"}, {"key", "music_on"}, {"value", "off"}})["ok"], true);
    // A missing key still answers with the type's default, so "exists" is what tells it from a
    // stored 0.
    json g = send({{"cmd", "storeGet"}, {"key", "absent"}, {"type", "int"}});
    EXPECT_EQ(g["value"], 0);
    EXPECT_EQ(g["exists"], false);
    ASSERT_EQ(startDrive()["ok"], true);  // a new run on the same folder
    EXPECT_EQ(send({{"cmd", "storeGet"}, {"key", "ruby_total"}, {"type", "int"}})["value"], 45);
    EXPECT_EQ(send({{"cmd", "storeGet"}, {"key", "music_on"}, {"type", "string"}})["value"], "off");
    // A value of the other type reads as the default.
    EXPECT_EQ(send({{"cmd", "storeGet"}, {"key", "music_on"}, {"type", "int"}})["value"], 0);
}

TEST_F(DriverFixture, CommandsBeforeStartStartTheDefaultGame) {
    // No start: the first command starts the game with the defaults (data folder from the
    // environment), so point the environment at the test folder.
    ::setenv("TWINLINE_DATA_DIR", dataDir.string().c_str(), 1);
    // This command is what triggers the start, so the variable must be set before it. It is unset
    // before the assertion, because a failing ASSERT returns at once and would leave it set for
    // later tests.
    json s = send({{"cmd", "state"}});
    ::unsetenv("TWINLINE_DATA_DIR");
    ASSERT_EQ(s["ok"], true) << s;
    EXPECT_EQ(s["scene"], "Title");
}

}  // namespace tw
