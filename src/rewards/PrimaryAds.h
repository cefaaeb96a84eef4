#pragma once
#include "engine/SingleInstance.h"

namespace tw {

// The first rewarded-video provider's wrapper (a mobile-advertising service). One object,
// kept across scene changes; PrimaryAds::instance is nullptr while there is none.
// Scene props (optional, else assets/settings.json): "appId", "rewardedUnitId".
class PrimaryAds : public SingleInstance<PrimaryAds> {
public:
    void awake() override;
    void start() override;
    void onDestroy() override;

    // The service has a rewarded video available.
    bool isRewardVideoReady() const;
    // Shows one; completedRewardedVideo runs when the showing ends.
    void showRewardedVideo();
    // Every reported end is rewarded: `completed` is not consulted.
    void completedRewardedVideo(bool completed);
};

}  // namespace tw
