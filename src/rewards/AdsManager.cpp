#include "rewards/AdsManager.h"

#include <spdlog/spdlog.h>

#include "rewards/MyVideoAdsReward.h"
#include "rewards/PrimaryAds.h"
#include "rewards/SceneCalls.h"

namespace tw {

bool AdsManager::isRewardVideoReady() {
    return MyVideoAdsReward::instance && MyVideoAdsReward::instance->isVideoReady();
}

void AdsManager::showRewardedVideo() {
    if (MyVideoAdsReward::instance) MyVideoAdsReward::instance->showVideo();
}

void AdsManager::processRewardedCompleted() {
    // The scene open when the video ends gets the reward, not the one that asked for it.
    if (rewardsScene::playProcessRewardedVideo()) return;
    if (rewardsScene::battleRewardMe()) return;
    if (rewardsScene::titleRewardMe()) return;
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
    return false;
}

}  // namespace tw
