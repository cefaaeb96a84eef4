// The opponent's replay in the real play scene: each sample at its recorded game time, the end
// of the battle by the record, the player's time or board, once, and records that break the format.
#include <gtest/gtest.h>

#include "BattleFixture.h"
#include "battle/BattleList.h"

namespace tw {
namespace {

using nlohmann::json;

// Plays an opponent's record string against the player's board in game time and checks what the
// battle shows and how it ends. A record is a list of entries split by '|', each holding a time in
// seconds, a score and a ruby count, with END,END in place of the last two at its close. Tests
// load the battle with startBattle, skip the countdown with initBattle where it is not the
// subject, then move the clock with advanceSeconds. The opponent's side is read from battle() and
// the player's own record from rec(), so both can be checked against the same clock.
constexpr const char* kRecord = "0.0,0,7|1.5,1,7|2.0,2,7|3.1,END,END";

struct ReplayTest : BattleFixture {
    int opponentShown() { return BattleUI::instance->shownDollar(1); }
    // Counts end marks in the player's own record, not the opponent's. A battle that closed twice
    // would give 2 even if its verdict and cups still looked right.
    int endMarks() {
        const std::string& d = rec()._data;
        int n = 0;
        for (size_t p = d.find("END,END"); p != std::string::npos; p = d.find("END,END", p + 1)) ++n;
        return n;
    }
};

TEST_F(ReplayTest, OpponentSamplesPlayAtTheirTimesAndTheRecordEndsTheBattle) {
    startBattle(kRecord);
    EXPECT_TRUE(node("battleUI")->isVisible());
    EXPECT_FALSE(rec().isRecording()) << "the start countdown comes first";
    gm().initBattle();
    // Each step lands just before or just after a sample. The running times are 0.05, 1.45, 1.55,
    // 1.95, 2.05 and 3.00 s, so the score turns to 1 between 1.45 and 1.55, turns to 2 between
    // 1.95 and 2.05, and the battle is still open before the mark at 3.1.
    const std::pair<double, int> steps[] = {{0.05, 0}, {1.4, 0}, {0.1, 1}, {0.4, 1}, {0.1, 2}, {0.95, 2}};
    double t = 0;
    for (auto [dt, want] : steps) {
        advanceSeconds(dt);
        t += dt;
        json b = battle();
        EXPECT_EQ(b["opponentScore"], want) << "at " << t << " s";
        EXPECT_EQ(opponentShown(), want) << "at " << t << " s";
        EXPECT_EQ(b["ended"], false) << "at " << t << " s";
    }
    EXPECT_EQ(node("battleOpponentRuby")->plainText(), "7");
    advanceSeconds(0.1);  // 3.15 s
    json b = battle();
    EXPECT_EQ(b["ended"], true);
    EXPECT_EQ(b["opponentScore"], 2);
    // The player took no pair, so 0 against the opponent's 2 is a loss, which costs a flat 2 cups.
    EXPECT_EQ(b["verdict"], "lose");
    EXPECT_EQ(b["cups"], -2);
    EXPECT_EQ(rec().getLastDollar(), 2);
    EXPECT_TRUE(rec().isEndBattle());
    EXPECT_FALSE(gm().isCounting()) << "the battle's end stops the player's time";
    EXPECT_FALSE(gm()._isWin);
    EXPECT_EQ(endMarks(), 1);
    EXPECT_EQ(b["opponent"]["username"], "rival");
    EXPECT_EQ(node("battleOpponentName")->plainText(), "rival");
}

TEST_F(ReplayTest, TheStartCountdownStartsTheBattleAfterThreeSeconds) {
    startBattle(kRecord);
    EXPECT_TRUE(node("battleStartUI")->isVisible());
    EXPECT_EQ(node("battleCountdownTxt")->plainText(), "3");
    advanceSeconds(1.05);
    EXPECT_EQ(node("battleCountdownTxt")->plainText(), "2");
    EXPECT_FALSE(rec().isRecording());
    // Brings the total to 3.05 s, just past the three-second countdown; initBattle is not called
    // here, so the countdown itself has to start the recording.
    advanceSeconds(2.0);
    EXPECT_FALSE(node("battleStartUI")->isVisible());
    EXPECT_TRUE(rec().isRecording());
    EXPECT_TRUE(gm().isCounting());
    EXPECT_EQ(state()["recorder"]["data"], "0.0,0," + std::to_string(Config::getRuby()));
}

TEST_F(ReplayTest, APauseDelaysEveryLaterSampleAndTheEnd) {
    startBattle(kRecord);
    gm().initBattle();
    advanceSeconds(1.0);
    gm().pauseGame();
    advanceSeconds(10.0);
    EXPECT_EQ(battle()["opponentScore"], 0) << "nothing plays while paused";
    // Taken while still paused, so the comparison after continueGame shows that resuming neither
    // refunds nor charges time on the time line.
    const int left = gm().timeLineCurrent;
    gm().continueGame();
    EXPECT_EQ(left, gm().timeLineCurrent);
    advanceSeconds(0.55);  // 1.55 s of battle time
    EXPECT_EQ(battle()["opponentScore"], 1);
    advanceSeconds(1.5);  // 3.05 s
    EXPECT_EQ(battle()["ended"], false);
    advanceSeconds(0.1);
    EXPECT_EQ(battle()["ended"], true);
    // Takes the entry after the last '|'. Had the ten paused seconds counted, the player's end
    // mark would read about 13.1 instead of 3.1.
    EXPECT_EQ(rec()._data.substr(rec()._data.rfind('|') + 1), "3.1,END,END") << "the clock stood still too";
}

TEST_F(ReplayTest, ABattleEndsOnceWhateverEndsItAndTheReplayStopsThere) {
    // The player ends first by emptying the board's score lead; the opponent's later samples and
    // its end mark, the countdown and a second board end are all ignored.
    startBattle("0.0,0,7|0.5,1,7|2.0,5,7|3.0,END,END", 3, {{"online", true}});
    // A logged-in user lets the end of the battle start an upload, which the checks on
    // uploadsStarted and pending cups below depend on.
    AccountManager::instance->isLogined(true);
    AccountManager::instance->_user.user_id = "42";
    AccountManager::instance->apiURL = "http://127.0.0.1:1/";  // refused: the upload fails
    gm().initBattle();
    ASSERT_TRUE(tapAvailablePair());
    ASSERT_TRUE(tapAvailablePair());
    advanceSeconds(1.0);
    ASSERT_EQ(battle()["opponentScore"], 1);
    gm().processEndBattle();
    gm().processEndBattle();
    json b = battle();
    EXPECT_EQ(b["ended"], true);
    EXPECT_EQ(b["verdict"], "win");
    // A win pays the margin: 2 pairs against the opponent's 1 gives 1 cup.
    EXPECT_EQ(b["cups"], 1);
    EXPECT_TRUE(gm()._isWin);
    // A tap may still report success after the end; the check fails only if it also moves the
    // score away from 2.
    EXPECT_FALSE(tapAvailablePair() && gm().getScore() != 2) << "the board takes no pair after the end";
    EXPECT_EQ(gm().getScore(), 2);
    // Carries the clock to 4.0 s, past both the sample that would raise the opponent to 5 and the
    // record's end mark at 3.0.
    advanceSeconds(3.0);
    b = battle();
    EXPECT_EQ(b["opponentScore"], 1) << "the replay stopped with the battle";
    EXPECT_EQ(b["verdict"], "win");
    // Leaves one second on the time line and then runs past it, so a countdown still alive would
    // end the battle a second time.
    gm().timeLineCurrent = 1;
    advanceSeconds(1.1);
    EXPECT_EQ(endMarks(), 1);
    EXPECT_EQ(rec().uploadsStarted(), 1);
    EXPECT_EQ(Config::numOfWin(), 1);
    EXPECT_EQ(Config::numOfLose(), 0);
    EXPECT_TRUE(BattleList::getBattle(0));
    EXPECT_FALSE(BattleList::getBattle(1)) << "one history entry";
    EXPECT_EQ(Config::weeklyTmpCupsToSubmit(), 1) << "a failed upload keeps its cups pending";
}

TEST_F(ReplayTest, AFirstSampleWithNoRubiesPlaysAsAnOrdinarySample) {
    startBattle("0.0,0,0|1.0,1,0|2.0,END,END");
    gm().initBattle();
    advanceSeconds(0.05);
    // A ruby count of 0 must not be taken for the end of the record; otherwise the battle would
    // stop on its very first sample.
    EXPECT_EQ(battle()["opponentRecordEnded"], false);
    EXPECT_EQ(node("battleOpponentRuby")->plainText(), "0");
    advanceSeconds(1.0);
    EXPECT_EQ(battle()["opponentScore"], 1);
    EXPECT_EQ(battle()["ended"], false);
    advanceSeconds(1.0);
    EXPECT_EQ(battle()["ended"], true);
}

// Builds n samples 0.1 s apart with integer arithmetic, so no rounding gets into the times: i =
// 123 gives "12.3,123,7". With n a multiple of ten the end mark falls 0.1 s after the last sample,
// as 100000 gives 9999.9 and then 10000.0.
std::string manySamples(int n) {
    std::string s = "0.0,0,7";
    for (int i = 1; i < n; ++i)
        s += "|" + std::to_string(i / 10) + "." + std::to_string(i % 10) + "," + std::to_string(i) + ",7";
    return s + "|" + std::to_string(n / 10) + ".0,END,END";
}

TEST_F(ReplayTest, MalformedRecordsPlayWhatReadsAndTheBattleStillEnds) {
    struct Case {
        std::string name, record;
        int lastDollar;     // the opponent's score at the end
        bool endsByRecord;  // else by the player's time (5 s)
    };
    // An entry that cannot be read stops the replay there: the score keeps its last good value and
    // later entries, the end mark included, no longer count, so the time line has to end the
    // battle. Times that go backwards are still readable, so both samples play and the mark at 4.0
    // s ends it with score 2.
    const Case cases[] = {
        {"empty", "", 0, false},
        {"fields missing", "0.0,0,7|1.0,1|2.0,END,END", 0, false},
        {"no end mark", "0.0,0,7|1.0,1,7", 1, false},
        {"not numbers", "0.0,0,7|1.0,one,7|2.0,END,END", 0, false},
        {"time not a number", "0.0,0,7|x,1,7|2.0,END,END", 0, false},
        {"garbage", "\xff\xfe|,,,|||", 0, false},
        {"times going backwards", "0.0,0,7|3.0,1,7|1.0,2,7|4.0,END,END", 2, true},
        {"100,000 samples", manySamples(100000), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startBattle(c.record);
        gm().initBattle();
        gm().timeLineCurrent = 5;
        // 4.5 s lies between the latest end mark that should work, at 4.0 s, and the 5 s time
        // line, which tells the two ways of ending apart. The next second passes the time line.
        advanceSeconds(4.5);
        EXPECT_EQ(battle()["ended"], c.endsByRecord);
        advanceSeconds(1.0);
        json b = battle();
        EXPECT_EQ(b["ended"], true);
        // The long record has a sample due every 0.1 s, so its score at the end depends on the
        // last frame reached; the 0 in its row is not compared.
        if (c.name != "100,000 samples") {
            EXPECT_EQ(b["opponentScore"], c.lastDollar);
        }
        EXPECT_EQ(endMarks(), 1);
    }
}

}  // namespace
}  // namespace tw
