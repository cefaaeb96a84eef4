#pragma once
#include <functional>
#include <memory>

#include "engine/AdServices.h"
#include "platform/ads/LocalAdsOptions.h"
#include "platform/ads/SponsorCard.h"

namespace tw {

// The first provider on the desktop: after initialising it has a rewarded video available a
// little later, plays it as the sponsor card, and has the next one available a little after
// the showing. Reports reach the game through the engine's task queue.
class LocalMobileAds : public MobileAdsService {
public:
    explicit LocalMobileAds(const LocalAdsOptions& options, SponsorCard& card);
    ~LocalMobileAds() override;

    void initialize(const std::string& appId, const std::string& rewardedUnitId,
                    std::function<void()> onInitialized) override;
    bool isRewardedVideoAvailable() override;
    void showRewardedVideo(std::function<void(bool completed)> onEnd) override;
    void forgetCallbacks() override;

    void setMode(LocalAdMode mode);
    void setTimings(float videoSeconds, float loadSeconds);
    LocalAdMode mode() const { return _mode; }
    bool initialized() const { return _initialized; }
    bool showing() const { return _showing; }
    int showings() const { return _showings; }

private:
    void _loadSoon();
    void _post(std::function<void()> fn);

    LocalAdMode _mode;
    float _videoSeconds, _loadSeconds, _initSeconds;
    SponsorCard& _card;
    bool _initializing = false, _initialized = false, _loaded = false, _loading = false, _showing = false;
    int _showings = 0;
    unsigned _generation = 0;  // forgetCallbacks() drops what earlier generations passed
    std::shared_ptr<bool> _alive;
};

}  // namespace tw
