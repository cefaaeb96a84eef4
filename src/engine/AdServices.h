#pragma once
#include <functional>
#include <string>

namespace tw {

// The two rewarded-video services the game talks to. The platform supplies them: local
// stand-ins on the desktop (src/platform/ads), the vendors' SDKs on a phone. Every report
// (callbacks and listener calls) reaches the game on the main thread: a service whose SDK
// answers on another thread posts through Engine::tasks().

// First provider: a mobile-advertising service that loads rewarded videos by itself.
class MobileAdsService {
public:
    virtual ~MobileAdsService() = default;
    // onInitialized runs once the service is up (it may never run).
    virtual void initialize(const std::string& appId, const std::string& rewardedUnitId,
                            std::function<void()> onInitialized) = 0;
    virtual bool isRewardedVideoAvailable() = 0;
    // onEnd(completed) runs once when the showing ends, watched to the end or not. A showing
    // that cannot start reports nothing.
    virtual void showRewardedVideo(std::function<void(bool completed)> onEnd) = 0;
    // The caller goes away: the callbacks it passed are dropped, none runs later.
    virtual void forgetCallbacks() = 0;
};

enum class VideoAdsInitError { Unknown, InternalError, InvalidArgument, AdBlockerDetected };
enum class VideoAdsLoadError { Unknown, Initialization, Internal, InvalidArgument, NoFill, Timeout };
enum class VideoAdsShowError {
    Unknown,
    NotInitialized,
    NotReady,
    VideoPlayerError,
    InvalidArgument,
    NoConnection,
    AlreadyShowing,
    Internal
};
enum class VideoAdsCompletion { Unknown, Skipped, Completed };

class VideoAdsInitListener {
public:
    virtual ~VideoAdsInitListener() = default;
    virtual void onInitializationComplete() = 0;
    virtual void onInitializationFailed(VideoAdsInitError error, const std::string& message) = 0;
};

class VideoAdsLoadListener {
public:
    virtual ~VideoAdsLoadListener() = default;
    virtual void onAdsAdLoaded(const std::string& unitId) = 0;
    virtual void onAdsFailedToLoad(const std::string& unitId, VideoAdsLoadError error,
                                   const std::string& message) = 0;
};

class VideoAdsShowListener {
public:
    virtual ~VideoAdsShowListener() = default;
    virtual void onAdsShowFailure(const std::string& unitId, VideoAdsShowError error,
                                  const std::string& message) = 0;
    virtual void onAdsShowStart(const std::string& unitId) = 0;
    virtual void onAdsShowClick(const std::string& unitId) = 0;
    virtual void onAdsShowComplete(const std::string& unitId, VideoAdsCompletion state) = 0;
};

// Second provider: a video-advertising service with an explicit initialisation and videos
// loaded one at a time per unit.
class VideoAdsService {
public:
    virtual ~VideoAdsService() = default;
    virtual bool isInitialized() = 0;
    virtual bool isSupported() = 0;
    virtual void initialize(const std::string& gameId, bool testMode, VideoAdsInitListener* listener) = 0;
    virtual void load(const std::string& unitId, VideoAdsLoadListener* listener) = 0;
    virtual void show(const std::string& unitId, VideoAdsShowListener* listener) = 0;
    // A listener goes away: every report still due to it is dropped.
    virtual void forget(const VideoAdsInitListener* listener) = 0;
    virtual void forget(const VideoAdsLoadListener* listener) = 0;
    virtual void forget(const VideoAdsShowListener* listener) = 0;
};

// The services of this run; nullptr where the platform has none (no video is ever ready).
struct AdServices {
    static inline MobileAdsService* primary = nullptr;
    static inline VideoAdsService* secondary = nullptr;
};

}  // namespace tw
