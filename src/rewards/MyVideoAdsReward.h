#pragma once
#include <string>

#include "engine/AdServices.h"
#include "engine/SingleInstance.h"

namespace tw {

// The second provider's rewarded video unit: not ready → (loaded) ready → (shown, showing
// complete) not ready and loading again. A failed load leaves it not ready for the run.
// Kept across scene changes. Scene props (optional, else assets/settings.json
// "adsAndroidUnitId", "adsIOSUnitId"): "androidAdUnitId", "iOsAdUnitId".
class MyVideoAdsReward : public SingleInstance<MyVideoAdsReward>,
                         public VideoAdsLoadListener,
                         public VideoAdsShowListener {
public:
    void awake() override;
    void onDestroy() override;

    void LoadVideo();
    // Shows the loaded video when one is ready; otherwise nothing.
    void showVideo();
    bool isVideoReady() const { return _isAdsReady; }

    void onAdsAdLoaded(const std::string& unitId) override;
    void onAdsFailedToLoad(const std::string& unitId, VideoAdsLoadError error,
                           const std::string& message) override;
    void onAdsShowFailure(const std::string& unitId, VideoAdsShowError error,
                          const std::string& message) override;
    void onAdsShowStart(const std::string& unitId) override;
    void onAdsShowClick(const std::string& unitId) override;
    void onAdsShowComplete(const std::string& unitId, VideoAdsCompletion state) override;

    std::string _androidAdUnitId;
    std::string _iOsAdUnitId;
    std::string _adUnitId;
    bool _isAdsReady = false;
};

}  // namespace tw
