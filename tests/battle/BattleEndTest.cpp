// The battle result panel in the real play scene: the timed reveal, the verdict and its
// rewards, the weekend rubies by the device's local date, the battle counter, the names and
// avatars of the other player, and its two buttons.
#include <gtest/gtest.h>

#include <memory>

#include "BattleFixture.h"
#include "account/AvatarLoader.h"
#include "battle/BattleEndGUI.h"
#include "engine/Device.h"
#include "engine/Services.h"

namespace tw {
namespace {

using nlohmann::json;

// The device's local calendar cannot be set on this machine: this one passes everything to
// the real device but the date.
class DatedDevice : public Device {
public:
    DatedDevice(Device* real, LocalTime date) : _real(real), _date(date) {}
    void openUrl(const std::string& url) override { _real->openUrl(url); }
    bool isConnectedInternet() override { return _real->isConnectedInternet(); }
    PlatformKind platform() override { return _real->platform(); }
    std::string language() override { return _real->language(); }
    std::string deviceId() override { return _real->deviceId(); }
    int64_t utcNowSeconds() override { return _real->utcNowSeconds(); }
    // Does not touch _real, so a test that reads only the date can pass a null real device.
    LocalTime localNow() override { return _date; }
    void quit() override { _real->quit(); }

private:
    // Not owned; it must outlive this object wherever a forwarded call is made.
    Device* _real;
    LocalTime _date;
};

// Friday and Saturday are two minutes apart across midnight, so a weekend decided by anything but
// the local date shows up in the rewards.
constexpr Device::LocalTime kFriday{2027, 1, 1, 23, 59, 0};
constexpr Device::LocalTime kSaturday{2027, 1, 2, 0, 1, 0};
constexpr Device::LocalTime kSunday{2027, 1, 3, 12, 0, 0};
constexpr Device::LocalTime kMonday{2027, 1, 4, 8, 0, 0};

// Battles on a chosen local date. The dated device stands in for Services::device during the run,
// and the tests read the panel through the state the game reports.
struct BattleEndTest : BattleFixture {
    std::unique_ptr<DatedDevice> dated;

    void TearDown() override {
        // The session ends before the dated device is freed, because Services::device was pointed
        // at it and the session may still use it while closing.
        session.reset();
        dated.reset();
        BattleFixture::TearDown();
    }
    // A battle on board 3 against `replay`, on a device whose local date is `date`.
    void startDatedBattle(const std::string& replay, Device::LocalTime date, json startExtra = json::object(),
                          const std::string& opponentName = "rival") {
        json cmd{{"cmd", "start"}, {"dataDir", dataDir.string()}, {"scene", "Title"}, {"seed", 7}};
        // Extras are written last, so they can replace a default field as well as add one.
        for (auto& [k, v] : startExtra.items()) cmd[k] = v;
        ASSERT_EQ(send(cmd)["ok"], true);
        // Wraps whatever device is in place after the start command, so this has to follow it, and
        // it comes before loadBattle() so that the whole battle sees the chosen date.
        dated = std::make_unique<DatedDevice>(Services::device, date);
        Services::device = dated.get();
        advance(1);
        loadBattle(replay, 3, opponentName);
    }
    // Asks for the state afresh on each call; a json kept from an earlier call does not follow the
    // panel.
    json end() { return state()["battleEnd"]; }
    BattleEndGUI& panel() { return *BattleEndGUI::instance; }
};

// Walks the reveal step by step. The replay puts the opponent at 0 from the start and at 1 from
// 0.5 s; the player takes two pairs and the battle is ended after 1 s, so the final score is 2 to
// 1.
TEST_F(BattleEndTest, TheResultRevealsItselfInTurn) {
    startDatedBattle("0.0,0,7|0.5,1,7|9.0,END,END", kMonday);
    advanceSeconds(3.05);  // the start countdown, whose ticks are not the panel's
    ASSERT_TRUE(rec().isRecording());
    ASSERT_TRUE(tapAvailablePair());
    ASSERT_TRUE(tapAvailablePair());
    advanceSeconds(1.0);
    // Read and thrown away: each read returns what played since the one before, so the later
    // checks hear only the panel.
    sounds();
    gm().processEndBattle();
    json e = end();
    EXPECT_TRUE(e["shown"]);
    EXPECT_EQ(e["dollars"], json({"0", "0"}));
    EXPECT_EQ(e["winners"], json({false, false}));
    EXPECT_FALSE(e["ruby"]["visible"]);
    EXPECT_FALSE(e["replayButton"]);
    EXPECT_TRUE(e["verdict"].is_null());
    back();
    EXPECT_FALSE(visible("pausedPanel")) << "the back key pauses nothing under the result";
    EXPECT_EQ(state()["timeScale"], 1);
    sounds();

    // The frame taken off makes up for one counted as already passed since the result opened. The
    // checks then fall at 0.45, 0.55, 1.05, 1.95 and 2.05 s, on either side of the steps at 0.5, 1
    // and 2 s.
    advanceSeconds(0.45 - 1.0 / 60);
    EXPECT_EQ(end()["dollars"][0], "0") << "the player's score shows after 0.5 s";
    advanceSeconds(0.1);
    EXPECT_EQ(end()["dollars"], json({"2", "0"}));
    EXPECT_EQ(sounds(), json({"catchedGold"}));
    advanceSeconds(0.5);  // 1.05 s
    EXPECT_EQ(end()["dollars"], json({"2", "1"}));
    EXPECT_EQ(sounds(), json({"catchedGold"}));
    const int clock = rec()._timeTenths;
    advanceSeconds(0.9);  // 1.95 s
    EXPECT_TRUE(end()["verdict"].is_null());
    EXPECT_EQ(rec()._timeTenths, clock) << "the recorder's clock stopped with the opponent's score";
    advanceSeconds(0.1);
    e = end();
    EXPECT_EQ(e["verdict"], "win");
    EXPECT_EQ(e["winners"], json({true, false}));
    EXPECT_EQ(sounds(), json({"catchedDiamond"}));
    EXPECT_FALSE(e["ruby"]["visible"]);
    // Three more steps, at about 2.35, 2.65 and 2.95 s. Each must show its own line and play
    // exactly one sound.
    const std::pair<double, const char*> lines[] = {{0.3, "ruby"}, {0.3, "exp"}, {0.3, "cups"}};
    for (auto [dt, line] : lines) {
        advanceSeconds(dt);
        e = end();
        EXPECT_TRUE(e[line]["visible"]) << line;
        EXPECT_EQ(sounds(), json({"catchedDiamond"})) << line;
    }
    EXPECT_TRUE(e["replayButton"]) << "with the cups line, 2.9 s after the end";
    EXPECT_EQ(e["cups"]["text"], "+1");
}

// Plays one whole battle per case and compares the panel's texts with what really changed in the
// stored values.
TEST_F(BattleEndTest, VerdictRewardsAndTheStoredCounters) {
    struct Case {
        const char* name;
        const char* replay;  // the opponent's score at the end is its last sample before 9 s
        int pairs;
        Device::LocalTime date;
        const char* verdict;
        const char *ruby, *exp, *cups;
        int rubyDelta, expDelta;
    };
    // A tie counts as a win. Cups follow the winning margin, so 3 against 1 gives +2 and a tie +0,
    // while a loss costs 2 whether by one or by nine. A win earns 1 ruby, or 2 at the weekend; a
    // loss earns none, even on Saturday.
    const Case cases[] = {
        {"tie on a weekday", "0.0,0,7|0.5,2,7|9.0,END,END", 2, kMonday, "win", "+1", "+2", "+0", 1, 2},
        {"win on Friday night", "0.0,0,7|0.5,1,7|9.0,END,END", 2, kFriday, "win", "+1", "+2", "+1", 1, 2},
        {"win on Saturday", "0.0,0,7|0.5,1,7|9.0,END,END", 3, kSaturday, "win", "+2", "+2", "+2", 2, 2},
        {"tie on Sunday", "0.0,0,7|9.0,END,END", 0, kSunday, "win", "+2", "+2", "+0", 2, 2},
        {"lost by one", "0.0,0,7|0.5,3,7|9.0,END,END", 2, kSaturday, "lose", "+0", "-1", "-2", 0, -1},
        {"lost by many", "0.0,0,7|0.5,9,7|9.0,END,END", 0, kMonday, "lose", "+0", "-1", "-2", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startDatedBattle(c.replay, c.date);
        // Starts well above zero, so that the point a loss takes away can be seen in the
        // difference.
        Config::setExp(50);
        gm().initBattle();
        for (int i = 0; i < c.pairs; ++i) ASSERT_TRUE(tapAvailablePair());
        advanceSeconds(1.0);
        gm().processEndBattle();
        // Taken after processEndBattle(), so the differences checked below have to arise during
        // the reveal and not in that call.
        const int rubies = Config::getRuby(), exp = Config::getExp();
        const int battles = Config::numOfBattle();
        // Long enough for the whole reveal, whose last line comes 2.9 s after the end.
        advanceSeconds(3.0);
        json e = end();
        EXPECT_EQ(e["verdict"], c.verdict);
        EXPECT_EQ(e["verdict"], battle()["verdict"]) << "the panel and the record agree";
        EXPECT_EQ(e["winners"], json({c.verdict == std::string("win"), c.verdict != std::string("win")}));
        EXPECT_EQ(e["ruby"]["text"], c.ruby);
        EXPECT_EQ(e["exp"]["text"], c.exp);
        EXPECT_EQ(e["cups"]["text"], c.cups);
        EXPECT_EQ(Config::getRuby() - rubies, c.rubyDelta);
        EXPECT_EQ(Config::getExp() - exp, c.expDelta);
        EXPECT_EQ(Config::numOfBattle(), battles + 1) << "not logged in: no upload, still counted";
        EXPECT_EQ(rec().uploadsStarted(), 0);
        EXPECT_EQ(node("rubyTotalTxt")->plainText(), std::to_string(Config::getRuby()));
    }
}

TEST_F(BattleEndTest, ASampleDueAfterTheEndChangesNeitherThePanelNorTheRecord) {
    // The battle ends at 1 s; the opponent's sample at 1.5 s would overtake the player.
    startDatedBattle("0.0,0,7|0.5,1,7|1.5,5,7|9.0,END,END", kMonday);
    gm().initBattle();
    ASSERT_TRUE(tapAvailablePair());
    ASSERT_TRUE(tapAvailablePair());
    advanceSeconds(1.0);
    gm().processEndBattle();
    // This wait also passes the time of the 1.5 s sample. Were it still taken in, 2 against 5
    // would turn the win into a loss.
    advanceSeconds(3.0);
    json e = end();
    EXPECT_EQ(e["dollars"], json({"2", "1"}));
    EXPECT_EQ(e["verdict"], "win");
    EXPECT_EQ(battle()["verdict"], "win");
    EXPECT_EQ(battle()["display"]["opponentDollar"], 1);
}

TEST_F(BattleEndTest, OtherPlayersNamesArePlainTextAndTheirAvatarsBuiltIn) {
    // Looks like colour markup. Were it interpreted, the tags would be missing from the plain text
    // and the comparisons below would fail.
    const std::string name = "<color=#FF0000FF>boss</color>";
    startDatedBattle("0.0,0,7|9.0,END,END", kMonday, json::object(), name);
    EXPECT_EQ(node("battleStartOpponentName")->plainText(), name);
    EXPECT_EQ(node("battleOpponentName")->plainText(), name);
    struct Case {
        const char* avatar;
        const char* sprite;
    };
    // Only the numbers of built-in pictures choose one; an empty value, letters or a web address
    // fall back to avatar/0, and the address must not start a download.
    const Case cases[] = {{"3", "avatar/3"},
                          {"12", "avatar/12"},
                          {"0", "avatar/0"},
                          {"", "avatar/0"},
                          {"ab", "avatar/0"},
                          {"http://127.0.0.1:1/a.png", "avatar/0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.avatar);
        // Set before the battle starts, because loadBattle() copies it into the opponent record.
        opponentAvatar = c.avatar;
        startDatedBattle("0.0,0,7|9.0,END,END", kMonday, json::object(), name);
        // The start panel shows both players; the player's own avatar as the game's owner.
        for (const char* n : {"battleStartMyAvatar", "battleStartOpponentAvatar"}) ASSERT_NE(node(n), nullptr) << n;
        EXPECT_EQ(node("battleStartMyAvatar")->sprite(), "avatar/0") << "a guest has none";
        EXPECT_TRUE(node("battleStartMyAvatar")->controller<AvatarLoader>()->_isGameOwner);
        EXPECT_EQ(node("battleStartOpponentAvatar")->sprite(), c.sprite);
        EXPECT_FALSE(node("battleStartOpponentAvatar")->controller<AvatarLoader>()->_isGameOwner);
        EXPECT_EQ(node("battleStartOpponentAvatar")->controller<AvatarLoader>()->downloadsStarted(), 0);
        gm().initBattle();
        gm().processEndBattle();
        // Names and avatars are there from the opening of the panel, well before the first score
        // at 0.5 s.
        advanceSeconds(0.1);
        EXPECT_EQ(end()["names"][1], name);
        EXPECT_EQ(node("battleEndOpponentName")->plainText(), name);
        EXPECT_EQ(node("battleEndOpponentAvatar")->sprite(), c.sprite);
        EXPECT_EQ(node("battleEndOpponentAvatar")->controller<AvatarLoader>()->downloadsStarted(), 0);
    }
}

// Follows the colour through 0:0, 0:1, 1:1 and 1:2. A level score keeps the winning colour, in
// line with a tie counting as a win.
TEST_F(BattleEndTest, ThePlayersScoreTakesTheLosingColourOnlyWhileBehind) {
    startDatedBattle("0.0,0,7|0.5,1,7|1.5,2,7|9.0,END,END", kMonday);
    const BattleUI& ui = *BattleUI::instance;
    Node* mine = node("battleMyDollar");
    gm().initBattle();
    advanceSeconds(0.1);
    EXPECT_EQ(mine->textLook().color, ui.winColor) << "0 against 0";
    // Now 0.6 s into the battle, past the opponent's first point at 0.5 s.
    advanceSeconds(0.5);
    EXPECT_EQ(mine->textLook().color, ui.loseColor) << "0 against 1";
    ASSERT_TRUE(tapAvailablePair());
    EXPECT_EQ(mine->textLook().color, ui.winColor) << "level again";
    // Past 1.5 s, when the opponent's second point puts the player behind again.
    advanceSeconds(1.0);
    EXPECT_EQ(mine->textLook().color, ui.loseColor) << "1 against 2";
    EXPECT_EQ(node("battleOpponentDollar")->textLook().color, Color::white())
        << "only the player's score changes colour";
}

TEST_F(BattleEndTest, BackGoesToTheLobbyAndANewBattleMatchesWithoutChecks) {
    // With no server and no network the match request is bound to fail, which gives the test its
    // error message and close button.
    startDatedBattle("0.0,0,7|9.0,END,END", kMonday, {{"server", "none"}, {"online", false}});
    gm().initBattle();
    gm().processEndBattle();
    // The buttons come with the last line of the reveal, so they cannot be used before 2.9 s.
    advanceSeconds(3.0);
    EXPECT_EQ(state()["matching"]["screen"], "BattleEndGUI");
    click("battleEndReplayBtn");
    json m = state()["matching"];
    EXPECT_TRUE(m["open"]);
    EXPECT_EQ(m["requestsSent"], 1) << "no login or network check here";
    // The answer arrives some frames later; the loop stops at the first one and gives up after 100
    // frames, leaving the check below to fail.
    for (int i = 0; i < 100 && state()["matching"]["answers"] == 0; ++i) advance(1);
    m = state()["matching"];
    EXPECT_EQ(m["answers"], 1);
    EXPECT_TRUE(m["closeButton"]) << "a failure shows the close button at once";
    EXPECT_FALSE(m["infoText"].get<std::string>().empty()) << "the message as received";
    click("battleEndMatchingCloseBtn");
    EXPECT_FALSE(state()["matching"]["open"]);
    // Clears the sounds of the matching panel, so the touch heard below belongs to the back
    // button.
    sounds();
    EXPECT_EQ(node("battleEndBackText")->plainText(), "LOBBY") << "the way back says where it goes";
    click("battleEndBackBtn");
    EXPECT_TRUE(contains(sounds(), "touch"));
    // The scene is checked a frame after the click. The button reads LOBBY, but the scene it opens
    // is named Battle.
    advance(1);
    EXPECT_EQ(scene(), "Battle");
}

TEST(BattleEndDates, WeekendsByTheLocalCalendar) {
    // Outside a run there is no device: a weekday.
    Device* saved = Services::device;
    // Services::device is global, so the old pointer is kept and put back for the tests that
    // follow.
    Services::device = nullptr;
    EXPECT_FALSE(BattleEndGUI::isWeekendToday());
    struct Case {
        Device::LocalTime date;
        bool weekend;
    };
    // 31 February 2024 would roll over to 2 March, a Saturday, in a calendar that normalizes
    // dates; expecting false shows that an impossible date is not shifted into a weekend.
    const Case cases[] = {{kFriday, false},          {kSaturday, true},          {kSunday, true},
                          {kMonday, false},          {{2028, 2, 29, 9, 0, 0}, false},  // a Tuesday
                          {{2024, 2, 31, 9, 0, 0}, false}};                          // no such day
    for (const Case& c : cases) {
        // Lives for one pass only, so Services::device is pointed at a new one each time and
        // restored after the loop.
        DatedDevice d(saved, c.date);
        Services::device = &d;
        // EXPECT and not ASSERT: leaving the test here would skip the restore and keep a pointer
        // to a dead device.
        EXPECT_EQ(BattleEndGUI::isWeekendToday(), c.weekend) << c.date.year << "-" << c.date.month << "-" << c.date.day;
    }
    Services::device = saved;
}

}  // namespace
}  // namespace tw
