// The two sound controllers and their stored switches, in the headless game loop.
#include <functional>
#include <set>

#include "e2e/TitleFixture.h"
#include "engine/Engine.h"
#include "menus/GUISound.h"
#include "menus/PlaySound.h"

namespace tw {
namespace {

using nlohmann::json;

// Each comparison yields 0 or 1, so the sum is the number of times the clip was started.
int count(const json& list, const std::string& item) {
    int n = 0;
    for (auto& x : list) n += x == item;
    return n;
}

// Starts small sound scenes and reaches into the running engine, so the tests can call the
// controllers directly and ask whether a track is still playing.
struct SoundControllers : TitleFixture {
    // A scene of tests/e2e/sound_scenes; the store keeps what earlier runs in dataDir wrote.
    void startScene(const std::string& scene, uint64_t seed = 7) {
        json a = send({{"cmd", "start"},
                       {"dataDir", dataDir.string()},
                       {"sceneDir", std::string(TWINLINE_SOURCE_DIR) + "/tests/e2e/sound_scenes"},
                       {"scene", scene},
                       {"seed", seed}});
        ASSERT_EQ(a["ok"], true) << a;
        advance(1);
    }
    Engine& engine() { return session->host().engine(); }
    // Asks the audio engine about the present moment, while sounds() lists what was started since
    // it was last read.
    bool playing(Node* au) { return engine().audio().isPlaying(au->id()); }
};

// Both controllers read the stored text the same way: a missing key or exactly "on" means on, and
// other text, such as "ON" or "1", means off.
TEST_F(SoundControllers, StoredSwitchesReadOnOnlyForOnOrNeverWritten) {
    struct Case {
        const char* stored;  // nullptr: never written
        bool on;
    };
    for (const Case& c : {Case{nullptr, true}, Case{"on", true}, Case{"off", false}, Case{"ON", false},
                          Case{"", false}, Case{"1", false}}) {
        SCOPED_TRACE(c.stored ? c.stored : "(never written)");
        // Clears what the previous case stored; otherwise the never written case would not be one.
        std::filesystem::remove_all(dataDir);
        // The first start gives a running session to write the store through; the second makes a
        // new controller read what was written.
        startScene("MenuSounds");
        if (c.stored) {
            storeSet("sound_on", c.stored);
            storeSet("music_on", c.stored);
        }
        startScene("MenuSounds");
        ASSERT_NE(GUISound::instance, nullptr);
        EXPECT_EQ(GUISound::instance->getIsSoundOn(), c.on);
        EXPECT_EQ(GUISound::instance->getIsMusicOn(), c.on);
        startScene("PlaySounds");
        ASSERT_NE(PlaySound::instance, nullptr);
        EXPECT_EQ(PlaySound::instance->getIsSoundOn(), c.on);
        EXPECT_EQ(PlaySound::instance->getIsMusicOn(), c.on);
        EXPECT_EQ(sounds().size(), c.on ? 1u : 0u) << "the play scene starts its music with the switches";
    }
}

TEST_F(SoundControllers, EverySlotPlaysItsClip) {
    startScene("PlaySounds");
    PlaySound& p = *PlaySound::instance;
    // Discards the music the scene started with, so the lists below hold nothing but the clip
    // under test.
    sounds();
    std::vector<std::pair<std::function<void()>, const char*>> play = {
        {[&] { p.playTouch(); }, "touch"},
        {[&] { p.playCatchedGold(); }, "catchedGold"},
        {[&] { p.playCatchedRock(); }, "catchedRock"},
        {[&] { p.playCatchedDiamond(); }, "catchedDiamond"},
        {[&] { p.playTimeTick(); }, "timeTick"},
        {[&] { p.playClickOut(); }, "clickOut"},
        {[&] { p.playCollectDiamond(); }, "collectDiamond"},
        {[&] { p.playGameOver(); }, "gameOver"},
        {[&] { p.playVictory(); }, "victory"}};
    for (auto& [fn, clip] : play) {
        fn();
        // Comparing the whole list catches a missing clip, a wrong one and an extra one alike.
        // Reading it also empties it for the next call.
        EXPECT_EQ(sounds(), json::array({clip}));
    }
    // The lambdas above refer to the earlier scene's controller, so they have to run before this
    // start.
    startScene("MenuSounds");
    GUISound& g = *GUISound::instance;
    std::vector<std::pair<std::function<void()>, const char*>> menu = {
        {[&] { g.playTouch(); }, "touch"},
        {[&] { g.playCatchedRock(); }, "catchedRock"},
        {[&] { g.playCatchedDiamond(); }, "catchedDiamond"},
        {[&] { g.playTimeTick(); }, "timeTick"},
        {[&] { g.playBgMusic(); }, "bgMusic"},
        {[&] { g.playBattleMusic(); }, "bgBattle"}};
    for (auto& [fn, clip] : menu) {
        fn();
        EXPECT_EQ(sounds(), json::array({clip}));
    }
}

TEST_F(SoundControllers, SoundOffKeepsWhatPlaysButStartsNothingNew) {
    startScene("PlaySounds");
    PlaySound& p = *PlaySound::instance;
    // Started while sound is on, to have something playing when the switch is turned off.
    p.playCatchedGold();
    p.turnOffSound();
    EXPECT_TRUE(playing(p.catchedGold)) << "a sound already playing is not cut";
    EXPECT_EQ(storeString("sound_on"), "off");
    // Drops the gold clip from the list, so that an empty list below means the two new calls
    // started nothing.
    sounds();
    p.playTouch();
    p.playVictory();
    EXPECT_EQ(sounds(), json::array());
    EXPECT_TRUE(p.getIsMusicOn()) << "music is the other switch";
    p.turnOnSound();
    EXPECT_EQ(storeString("sound_on"), "on");
    p.playTouch();
    EXPECT_EQ(sounds(), json::array({"touch"}));
}

TEST_F(SoundControllers, PlayMusicOffStopsTheTrackAndOnPicksAtRandom) {
    startScene("PlaySounds");
    PlaySound& p = *PlaySound::instance;
    // Counts the tracks playing now, which shows both that music stopped and that no two tracks
    // overlap.
    auto playingTracks = [&] {
        int n = 0;
        for (Node* t : p.bgSounds) n += playing(t);
        return n;
    };
    EXPECT_EQ(playingTracks(), 1) << "a fresh install plays music";
    p.turnOffMusic();
    EXPECT_EQ(playingTracks(), 0) << "turning music off stops the track at once";
    EXPECT_EQ(storeString("music_on"), "off");
    std::set<std::string> picked;
    // If the three tracks are equally likely, the chance of missing a given one in 30 picks is
    // (2/3)^30, about 1 in 190,000. The fixed seed is passed at the start.
    for (int i = 0; i < 30; ++i) {
        sounds();
        p.turnOnMusic();
        json s = sounds();
        ASSERT_EQ(s.size(), 1u);
        picked.insert(s[0].get<std::string>());
        EXPECT_EQ(playingTracks(), 1);
        // Back to silence before the next pick, so each round begins with no track and must start
        // exactly one.
        p.turnOffMusic();
    }
    // The third track reports its clip as "bgMusic", not by an index like the other two. Equality
    // with the set also rules out a fourth name.
    EXPECT_EQ(picked, (std::set<std::string>{"bgSounds/0", "bgSounds/1", "bgMusic"}))
        << "every track can be picked";
}

TEST_F(SoundControllers, MenuMusicSwitchTouchesOnlyTheTitleTrack) {
    startScene("MenuSounds");
    GUISound& g = *GUISound::instance;
    // Title and battle music can play at the same time, and that is needed here to show which of
    // the two the switch stops.
    g.playBgMusic();
    g.playBattleMusic();
    g.turnOffMusic();
    EXPECT_FALSE(playing(g.bgMusic));
    EXPECT_TRUE(playing(g.bgBattle)) << "the battle track is not touched";
    EXPECT_EQ(storeString("music_on"), "off");
    // The battle track outlived the switch, so it is stopped by hand; a later start would then
    // show up as a new sound.
    g.stopBattleMusic();
    sounds();
    g.playBattleMusic();
    g.playBgMusic();
    EXPECT_EQ(sounds(), json::array()) << "with music off no lobby or title music starts";
    g.turnOnMusic();
    // Turning music on starts the title track by itself and leaves the battle track silent.
    EXPECT_EQ(sounds(), json::array({"bgMusic"}));
    EXPECT_EQ(storeString("music_on"), "on");
}

// Across the real scenes: music turned off in the play scene stays off on the next title visit.
TEST_F(SoundControllers, MusicOffInPlayHoldsOnTheTitle) {
    startTitle(1280, 720, 7, "Main");
    ASSERT_NE(PlaySound::instance, nullptr);
    advance(1);
    json s = sounds();
    // The track is picked at random, so the two counts are added: one of them is 1 and the other
    // 0.
    EXPECT_EQ(count(s, "bgSounds/0") + count(s, "bgSounds/1"), 1) << "a fresh install plays music";
    PlaySound::instance->turnOffMusic();
    // Loads the title within the same session, so the switch has to reach the menu controller
    // through the store.
    ASSERT_EQ(send({{"cmd", "load"}, {"scene", "Title"}})["ok"], true);
    advance(2);
    ASSERT_NE(GUISound::instance, nullptr);
    EXPECT_FALSE(GUISound::instance->getIsMusicOn());
    // The switch and the sound are checked apart: a controller could read "off" and still start
    // its track.
    EXPECT_EQ(count(sounds(), "bgMusic"), 0);
}

}  // namespace
}  // namespace tw
