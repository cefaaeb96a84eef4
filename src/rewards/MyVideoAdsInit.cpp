/*
 * Starts the second video provider and, once it reports success, asks the reward unit to load its
 * first video. Awake must read the settings before it calls InitializeAds, which passes them on
 * together with this object as the listener. The node is then kept across scenes so that it can
 * still receive the answer after a scene change.
 */
#include "rewards/MyVideoAdsInit.h"

#include <spdlog/spdlog.h>

#include "engine/Engine.h"
#include "rewards/AdIds.h"
#include "rewards/MyVideoAdsReward.h"

namespace tw {

TW_REGISTER_CONTROLLER(MyVideoAdsInit);

namespace {
const char* initErrorName(VideoAdsInitError e) {
    switch (e) {
        case VideoAdsInitError::InternalError:
            return "internal error";
        case VideoAdsInitError::InvalidArgument:
            return "invalid argument";
        case VideoAdsInitError::AdBlockerDetected:
            return "ad blocker detected";
        default:
            return "unknown";
    }
}
}  // namespace

void MyVideoAdsInit::awake() {
    _androidGameId = adSetting(props(), "androidGameId", "adsAndroidGameId", "");
    _iOSGameId = adSetting(props(), "iOSGameId", "adsIOSGameId", "");
    _testMode = adSettingBool(props(), "testMode", "adsTestMode", true);
    InitializeAds();
    engine().keepAcrossScenes(&node());
}

void MyVideoAdsInit::onDestroy() {
    // Only the current instance withdraws its listener; the destruction of another copy leaves the
    // service's registration alone.
    if (instance == this && AdServices::secondary)
        AdServices::secondary->forget(static_cast<VideoAdsInitListener*>(this));
}

void MyVideoAdsInit::InitializeAds() {
    _gameId = _androidGameId;
    VideoAdsService* ads = AdServices::secondary;
    if (!ads) {
        spdlog::info("ads: no second rewarded-video provider on this platform");
        return;
    }
    // A provider that is already initialised or unsupported gets no second initialize call.
    if (!ads->isInitialized() && ads->isSupported()) ads->initialize(_gameId, _testMode, this);
}

void MyVideoAdsInit::onInitializationComplete() {
    spdlog::info("ads: second provider initialised");
    // Loading waits for this callback; without a reward object at that moment, nothing is loaded
    // from here.
    if (MyVideoAdsReward::instance) MyVideoAdsReward::instance->LoadVideo();
}

void MyVideoAdsInit::onInitializationFailed(VideoAdsInitError error, const std::string& message) {
    spdlog::error("ads: second provider failed to initialise: {} - {}", initErrorName(error), message);
}

}  // namespace tw
