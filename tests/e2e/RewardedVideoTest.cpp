/*
 * Checks how a rewarded video is chosen between two providers, shown, ended and paid. Environment
 * variables read at the start set how each provider behaves; a press on AdsManager then shows a
 * video, stepping the clock ends it, and the reward counter and readiness flags are read from the
 * driver's state. The first provider is preferred and the second takes over when the first has
 * nothing ready. Times here are in seconds, with a three second video and a one second load, and
 * the waits in the tests are chosen around those two values.
 */
#include <gtest/gtest.h>

#include "e2e/RewardsFixture.h"
#include "platform/StoreLogCapture.h"
#include "rewards/AdsManager.h"
#include "rewards/MyVideoAdsReward.h"
#include "rewards/PrimaryAds.h"

namespace tw {
namespace {

// The two providers and their wrappers on a scene with no controller to reward: what the
// service does is read from the driver's "ads" and "rewards" state.
struct RewardedVideoTest : RewardsFixture {
    const std::string probeDir = std::string(TWINLINE_SOURCE_DIR) + "/tests/e2e/ads_scenes";

    // The variables must be set before start, which is when they take effect. The fixture puts the
    // old values back in TearDown.
    void startProbe(const std::string& primary, const std::string& secondary) {
        setEnv("TWINLINE_ADS_PRIMARY", primary);
        setEnv("TWINLINE_ADS_SECONDARY", secondary);
        setEnv("TWINLINE_ADS_VIDEO_SECONDS", "3");
        setEnv("TWINLINE_ADS_LOAD_SECONDS", "1");
        auto r = start("AdsProbe", probeDir);
        ASSERT_TRUE(r["ok"]) << r.dump();
        advance(2);  // initialised and loaded
    }
    // Tests compare this with a value read before the press, so they do not depend on where the
    // count begins.
    int rewarded() { return rewards()["videosRewarded"]; }
};

TEST_F(RewardedVideoTest, BothReadyTheFirstProviderIsUsed) {
    startProbe("ready", "ready");
    auto r = rewards();
    ASSERT_TRUE(r["primaryReady"]);
    ASSERT_TRUE(r["secondaryReady"]);
    int before = rewarded();

    EXPECT_TRUE(AdsManager::showAnyRewardedVideo());
    advance(0.1);
    EXPECT_TRUE(visible("sponsorCard"));
    EXPECT_EQ(textOf("sponsorCountdown"), "3");
    // 0.1 + 3.1 = 3.2 seconds, just past the end of the three second video.
    advance(3.1);
    EXPECT_FALSE(visible("sponsorCard"));
    EXPECT_EQ(rewarded(), before + 1);
    auto a = ads();
    EXPECT_EQ(a["primary"]["showings"], 1);
    EXPECT_EQ(a["secondary"]["showings"], 0);
    // The second provider's video is still loaded for later.
    EXPECT_TRUE(rewards()["secondaryReady"]);
}

TEST_F(RewardedVideoTest, OnlyTheSecondReadyItsVideoThenNotReadyUntilTheNextLoad) {
    startProbe("none", "ready");
    auto r = rewards();
    ASSERT_FALSE(r["primaryReady"]);
    ASSERT_TRUE(r["secondaryReady"]);
    ASSERT_TRUE(r["anyReady"]);
    int before = rewarded();

    // False says that the first provider was not used, not that nothing was shown: the second
    // one's card is up right after.
    EXPECT_FALSE(AdsManager::showAnyRewardedVideo());
    advance(0.1);
    EXPECT_TRUE(visible("sponsorCard"));
    // Shown: the unit no longer holds a video, and a second press shows nothing more.
    AdsManager::showRewardedVideo();
    // The video ends at 3 seconds and this stops at 3.1, before the one second load can finish.
    // The 1.2 more below reach 4.3, past the end of the load at about 4.
    advance(3.0);
    EXPECT_FALSE(visible("sponsorCard"));
    EXPECT_EQ(rewarded(), before + 1);
    EXPECT_FALSE(rewards()["secondaryReady"]) << "ready again before the next load reported success";
    advance(1.2);
    EXPECT_TRUE(rewards()["secondaryReady"]);
    // The press made during the video did not count as a showing.
    EXPECT_EQ(ads()["secondary"]["showings"], 1);
}

TEST_F(RewardedVideoTest, AShowingThatFailsGrantsNothing) {
    struct Case {
        const char *primary, *secondary;
        // The expected return value, which tells the provider that was tried even when its showing
        // fails.
        bool primaryUsed;
    };
    for (const Case& c : {Case{"fail", "none", true}, Case{"none", "fail", false}}) {
        SCOPED_TRACE(std::string(c.primary) + "/" + c.secondary);
        startProbe(c.primary, c.secondary);
        ASSERT_TRUE(rewards()["anyReady"]);
        int before = rewarded();
        EXPECT_EQ(AdsManager::showAnyRewardedVideo(), c.primaryUsed);
        // Longer than a whole video, so a reward that came late would be counted too.
        advance(5);
        EXPECT_FALSE(visible("sponsorCard"));
        EXPECT_EQ(rewarded(), before);
        // Still ready: the next press tries again.
        EXPECT_TRUE(rewards()["anyReady"]);
    }
}

TEST_F(RewardedVideoTest, TheSecondProviderNeverReadyWhenItCannotStartOrLoad) {
    struct Case {
        const char* mode;
        const char* logged;  // nullptr: nothing to log
    };
    for (const Case& c : {Case{"initfail", "failed to initialise"}, Case{"none", "failed to load"},
                          Case{"unsupported", nullptr}}) {
        SCOPED_TRACE(c.mode);
        // Created before the start, because the failures are logged while the providers initialise
        // and load. A new capture for each mode keeps one mode's text out of the next.
        test::StoreLogCapture log;
        startProbe("none", c.mode);
        int before = rewarded();
        advance(8);
        EXPECT_FALSE(rewards()["anyReady"]);
        // Of the three modes, "none" alone gets through initialising and fails later, at loading.
        EXPECT_EQ(ads()["secondary"]["initialized"], std::string(c.mode) == "none");
        if (c.logged) {
            EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        }
        // A press with nothing ready must be harmless; four seconds would cover a full video and
        // its reward.
        AdsManager::showAnyRewardedVideo();
        advance(4);
        EXPECT_EQ(rewarded(), before);
    }
}

TEST_F(RewardedVideoTest, ASkippedVideoIsRewardedLikeAWatchedOne) {
    // With "ready" the first provider shows the video, with "none" the second does, so both
    // wrappers are covered.
    for (const char* primary : {"ready", "none"}) {
        SCOPED_TRACE(primary);
        startProbe(primary, "ready");
        int before = rewarded();
        AdsManager::showAnyRewardedVideo();
        advance(1);
        ASSERT_TRUE(click("sponsorSkipBtn")["ok"]);
        // About 1.1 seconds in, well before the video's own end, so the reward comes from the
        // skip.
        advance(0.1);
        EXPECT_FALSE(visible("sponsorCard"));
        EXPECT_EQ(rewarded(), before + 1);
    }
}

TEST_F(RewardedVideoTest, TheWrappersOutliveTheSceneThatAskedForTheVideo) {
    for (const char* primary : {"ready", "none"}) {
        SCOPED_TRACE(primary);
        startProbe(primary, "ready");
        // Kept from before the scene change, to prove that the same objects are still the
        // instances afterwards.
        MyVideoAdsReward* unit = MyVideoAdsReward::instance;
        PrimaryAds* first = PrimaryAds::instance;
        ASSERT_NE(unit, nullptr);
        int before = rewarded();
        AdsManager::showAnyRewardedVideo();
        advance(1);
        ASSERT_TRUE(send({{"cmd", "load"}, {"scene", "AdsProbeB"}})["ok"]);
        // The new scene's copies removed themselves; the running video still ends and is rewarded.
        EXPECT_EQ(MyVideoAdsReward::instance, unit);
        EXPECT_EQ(PrimaryAds::instance, first);
        // One second before the load and three after it make four, past the video's end.
        advance(3);
        EXPECT_EQ(rewarded(), before + 1);
        advance(1.2);
        EXPECT_TRUE(rewards()["anyReady"]);
    }
}

}  // namespace
}  // namespace tw
