#pragma once
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "engine/AdServices.h"
#include "platform/ads/LocalAdsOptions.h"
#include "platform/ads/SponsorCard.h"

namespace tw {

// The second provider on the desktop: initialises, loads one video per unit after a short
// delay, plays it as the sponsor card and reports start, click and completion. Every listener
// call reaches the game through the engine's task queue, never from inside the request.
class LocalVideoAds : public VideoAdsService {
public:
    LocalVideoAds(const LocalAdsOptions& options, SponsorCard& card);
    ~LocalVideoAds() override;

    bool isInitialized() override { return _initialized; }
    bool isSupported() override { return _mode != LocalAdMode::Unsupported; }
    void initialize(const std::string& gameId, bool testMode, VideoAdsInitListener* listener) override;
    void load(const std::string& unitId, VideoAdsLoadListener* listener) override;
    void show(const std::string& unitId, VideoAdsShowListener* listener) override;
    void forget(const VideoAdsInitListener* listener) override;
    void forget(const VideoAdsLoadListener* listener) override;
    void forget(const VideoAdsShowListener* listener) override;

    void setMode(LocalAdMode mode) { _mode = mode; }
    void setTimings(float videoSeconds, float loadSeconds);
    LocalAdMode mode() const { return _mode; }
    bool isLoaded(const std::string& unitId) const { return _loaded.count(unitId) != 0; }
    const std::set<std::string>& loadedUnits() const { return _loaded; }
    bool showing() const { return _showing; }
    int showings() const { return _showings; }

private:
    // Runs fn on the main loop (after `delay` real seconds, or at the next frame) unless the
    // listener was forgotten or this service is gone.
    void _report(const void* listener, float delay, std::function<void()> fn);

    LocalAdMode _mode;
    float _videoSeconds, _loadSeconds, _initSeconds;
    SponsorCard& _card;
    bool _initializing = false, _initialized = false, _showing = false;
    int _showings = 0;
    std::set<std::string> _loaded, _loading;
    std::set<const void*> _forgotten;
    std::shared_ptr<bool> _alive;
};

}  // namespace tw
