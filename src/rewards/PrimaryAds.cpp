/*
 * Wraps the first video provider: start initialises it, showRewardedVideo passes it a callback,
 * and the end of a showing goes on to the common reward dispatch. Where the platform has no such
 * provider, readiness is false and showing does nothing.
 */
#include "rewards/PrimaryAds.h"

#include <spdlog/spdlog.h>

#include "engine/AdServices.h"
#include "engine/Engine.h"
#include "rewards/AdIds.h"
#include "rewards/AdsManager.h"

namespace tw {

TW_REGISTER_CONTROLLER(PrimaryAds);

void PrimaryAds::awake() { engine().keepAcrossScenes(&node()); }

void PrimaryAds::start() {
    MobileAdsService* ads = AdServices::primary;
    if (!ads) {
        spdlog::info("ads: no first rewarded-video provider on this platform");
        return;
    }
    ads->initialize(adSetting(props(), "appId", "adsPrimaryAppId", ""),
                    adSetting(props(), "rewardedUnitId", "adsPrimaryRewardedUnitId", ""), [] {});
}

void PrimaryAds::onDestroy() {
    // A later copy that removed itself must not drop the callbacks of the one kept.
    if (instance == this && AdServices::primary) AdServices::primary->forgetCallbacks();
}

bool PrimaryAds::isRewardVideoReady() const {
    // The service is asked on each call; no ready flag is kept here that could go stale.
    return AdServices::primary && AdServices::primary->isRewardedVideoAvailable();
}

void PrimaryAds::showRewardedVideo() {
    if (!AdServices::primary) return;
    // The callback captures this object, so it must be dropped before the object is destroyed;
    // onDestroy does that.
    AdServices::primary->showRewardedVideo([this](bool completed) { completedRewardedVideo(completed); });
}

void PrimaryAds::completedRewardedVideo(bool completed) {
    spdlog::info("ads: first provider's video ended ({})", completed ? "watched" : "not watched to the end");
    AdsManager::processRewardedCompleted();
}

}  // namespace tw
