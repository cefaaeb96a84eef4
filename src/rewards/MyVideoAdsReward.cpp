/*
 * Holds one video of the second provider ready and hands a finished showing to the reward
 * dispatch. LoadVideo requests a video, the loaded callback raises the ready flag, and showVideo
 * acts only while that flag is up. When a showing completes, the reward is given, the flag drops
 * and the next load begins, so the cycle repeats without outside help.
 */
#include "rewards/MyVideoAdsReward.h"

#include <spdlog/spdlog.h>

#include "engine/Engine.h"
#include "engine/Services.h"
#include "rewards/AdIds.h"
#include "rewards/AdsManager.h"

namespace tw {

TW_REGISTER_CONTROLLER(MyVideoAdsReward);

void MyVideoAdsReward::awake() {
    _androidAdUnitId = adSetting(props(), "androidAdUnitId", "adsAndroidUnitId", "Rewarded_Android");
    _iOsAdUnitId = adSetting(props(), "iOsAdUnitId", "adsIOSUnitId", "Rewarded_iOS");
    bool ios = Services::device && Services::device->platform() == PlatformKind::IOS;
    // Without a device service, or on a platform other than iOS, the Android unit is used.
    _adUnitId = ios ? _iOsAdUnitId : _androidAdUnitId;
    engine().keepAcrossScenes(&node());
}

void MyVideoAdsReward::onDestroy() {
    if (instance != this || !AdServices::secondary) return;
    // This object is registered through two listener bases, so each is withdrawn by its own cast;
    // otherwise the service could call a destroyed object.
    AdServices::secondary->forget(static_cast<VideoAdsLoadListener*>(this));
    AdServices::secondary->forget(static_cast<VideoAdsShowListener*>(this));
}

void MyVideoAdsReward::LoadVideo() {
    if (AdServices::secondary) AdServices::secondary->load(_adUnitId, this);
}

void MyVideoAdsReward::showVideo() {
    if (_isAdsReady && AdServices::secondary) AdServices::secondary->show(_adUnitId, this);
}

void MyVideoAdsReward::onAdsAdLoaded(const std::string& unitId) {
    spdlog::info("ads: video of unit '{}' loaded", unitId);
    _isAdsReady = true;
}

void MyVideoAdsReward::onAdsFailedToLoad(const std::string& unitId, VideoAdsLoadError,
                                         const std::string& message) {
    spdlog::warn("ads: video of unit '{}' failed to load: {}", unitId, message);
}

void MyVideoAdsReward::onAdsShowFailure(const std::string& unitId, VideoAdsShowError,
                                        const std::string& message) {
    spdlog::warn("ads: video of unit '{}' failed to show: {}", unitId, message);
}

void MyVideoAdsReward::onAdsShowStart(const std::string&) {}

void MyVideoAdsReward::onAdsShowClick(const std::string&) {}

void MyVideoAdsReward::onAdsShowComplete(const std::string&, VideoAdsCompletion) {
    AdsManager::processRewardedCompleted();
    // The flag is cleared before loading, so a load that reports success at once is not
    // overwritten.
    _isAdsReady = false;
    LoadVideo();
}

}  // namespace tw
