#pragma once

namespace tw {

// Static entry point of the second rewarded-video provider and of the reward dispatch.
class AdsManager {
public:
    AdsManager() = delete;

    // The second provider's unit has a video loaded.
    static bool isRewardVideoReady();
    // Shows the second provider's video; nothing when none is loaded.
    static void showRewardedVideo();
    // A showing ended: the reward goes to the scene open now — play scene (time), battle
    // lobby or title (2 rubies each).
    static void processRewardedCompleted();

    // The readiness test of every video button: (PrimaryAds exists and has a video) or
    // isRewardVideoReady().
    static bool isAnyRewardVideoReady();
    // The press of a title or lobby video button: the first provider when its wrapper exists
    // and has a video ready, otherwise showRewardedVideo(). True when the first was used.
    static bool showAnyRewardedVideo();
};

}  // namespace tw
