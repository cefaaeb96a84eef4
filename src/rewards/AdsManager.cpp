/*
 * Puts two rewarded-video sources, PrimaryAds and MyVideoAdsReward, behind static calls and passes
 * finished videos on to the open scene. Where either source will do, PrimaryAds is preferred if it
 * has a video ready. The readiness, the count of finished videos and the reward panel's values are
 * also published to the driver.
 */
#include "rewards/AdsManager.h"

#include <spdlog/spdlog.h>

#include "engine/Driver.h"
#include "rewards/MyVideoAdsReward.h"
#include "rewards/NotificationRewardUI.h"
#include "rewards/PrimaryAds.h"
#include "rewards/SceneCalls.h"

namespace tw {

namespace {

int s_videosRewarded = 0;

// The driver's view of the video service and the reward panel's values.
[[maybe_unused]] const bool s_registered = [] {
    // Registration happens once, when s_registered is initialized; the inner lambda reads the
    // values anew each time it is called.
    Driver::addStateProvider("rewards", [] {
        return nlohmann::json{
            {"primaryExists", PrimaryAds::instance != nullptr},
            {"primaryReady", PrimaryAds::instance && PrimaryAds::instance->isRewardVideoReady()},
            {"secondaryReady", AdsManager::isRewardVideoReady()},
            {"anyReady", AdsManager::isAnyRewardVideoReady()},
            {"videosRewarded", s_videosRewarded},
            {"rewardValue", NotificationRewardUI::rewardValue},
            {"rewardType", NotificationRewardUI::rewardType}};
    });
    return true;
}();

}  // namespace

bool AdsManager::isRewardVideoReady() {
    return MyVideoAdsReward::instance && MyVideoAdsReward::instance->isVideoReady();
}

void AdsManager::showRewardedVideo() {
    if (MyVideoAdsReward::instance) MyVideoAdsReward::instance->showVideo();
}

void AdsManager::processRewardedCompleted() {
    // Counted before the dispatch, so a video that finds no scene to reward is included.
    ++s_videosRewarded;
    // The scene open when the video ends gets the reward, not the one that asked for it.
    if (rewardsScene::rewardVideo()) return;
    spdlog::warn("ads: a video ended with no scene to reward");
}

bool AdsManager::isAnyRewardVideoReady() {
    return (PrimaryAds::instance && PrimaryAds::instance->isRewardVideoReady()) || isRewardVideoReady();
}

bool AdsManager::showAnyRewardedVideo() {
    if (PrimaryAds::instance && PrimaryAds::instance->isRewardVideoReady()) {
        PrimaryAds::instance->showRewardedVideo();
        return true;
    }
    showRewardedVideo();
    // False means only that PrimaryAds was not used, not that a video is showing: without a
    // MyVideoAdsReward instance the call above does nothing.
    return false;
}

}  // namespace tw
