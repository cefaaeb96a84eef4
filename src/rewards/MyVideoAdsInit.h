#pragma once
#include <string>

#include "engine/AdServices.h"
#include "engine/SingleInstance.h"

namespace tw {

// Initialises the second rewarded-video provider once per run; kept across scene changes.
// Scene props (optional, else assets/settings.json "adsAndroidGameId", "adsIOSGameId",
// "adsTestMode"): "androidGameId", "iOSGameId", "testMode".
class MyVideoAdsInit : public SingleInstance<MyVideoAdsInit>, public VideoAdsInitListener {
public:
    void awake() override;
    void onDestroy() override;

    void InitializeAds();

    void onInitializationComplete() override;
    void onInitializationFailed(VideoAdsInitError error, const std::string& message) override;

    std::string _androidGameId;
    std::string _iOSGameId;
    std::string _gameId;
    bool _testMode = true;
};

}  // namespace tw
