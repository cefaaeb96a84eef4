/*
 * Simulates the first provider with a handful of flags and real-time timers: initialising leads to
 * a load, a load makes a video available, and a showing uses it up and starts the next load. Timer
 * and card callbacks hold a weak reference to _alive and do nothing once the provider is gone. A
 * generation number separately drops the game's callbacks while the provider's own state keeps
 * moving.
 */
#include "platform/ads/LocalMobileAds.h"

#include <spdlog/spdlog.h>

#include "engine/Engine.h"

namespace tw {

LocalMobileAds::LocalMobileAds(const LocalAdsOptions& o, SponsorCard& card)
    : _mode(o.primary),
      _videoSeconds(o.videoSeconds),
      _loadSeconds(o.loadSeconds),
      _initSeconds(o.initSeconds),
      _card(card),
      _alive(std::make_shared<bool>(true)) {}

LocalMobileAds::~LocalMobileAds() { *_alive = false; }

// Defers fn to the engine's task queue, so the game's code does not run inside the card's
// callback. Without an engine the report is dropped.
void LocalMobileAds::_post(std::function<void()> fn) {
    Engine* e = Engine::current();
    if (!e) return;
    std::weak_ptr<bool> alive = _alive;
    e->tasks().post([alive, fn = std::move(fn)] {
        if (!alive.expired()) fn();
    });
}

void LocalMobileAds::initialize(const std::string& appId, const std::string&,
                                std::function<void()> onInitialized) {
    Engine* e = Engine::current();
    if (_initializing || _initialized || !e) return;
    _initializing = true;
    spdlog::info("ads: local first provider starts (app id '{}', mode {})", appId, localAdModeName(_mode));
    std::weak_ptr<bool> alive = _alive;
    unsigned gen = _generation;
    e->timers().after(
        _initSeconds,
        [this, alive, gen, done = std::move(onInitialized)] {
            if (alive.expired()) return;
            _initialized = true;
            _loadSoon();
            // The provider is ready and loading even if the callback was forgotten during the
            // delay; only the call to the game is skipped.
            if (done && gen == _generation) done();
        },
        0, true);
}

// May be called at any time: it does nothing before initialisation, with a video in hand, with a
// load under way or in mode none. The timer is unscaled, so paused game time does not hold it up.
void LocalMobileAds::_loadSoon() {
    Engine* e = Engine::current();
    if (!_initialized || _loaded || _loading || _mode == LocalAdMode::None || !e) return;
    _loading = true;
    std::weak_ptr<bool> alive = _alive;
    e->timers().after(
        _loadSeconds,
        [this, alive] {
            if (alive.expired()) return;
            _loading = false;
            // The mode is read again because it may have changed to none during the wait.
            if (_mode != LocalAdMode::None) _loaded = true;
        },
        0, true);
}

bool LocalMobileAds::isRewardedVideoAvailable() {
    return _initialized && _loaded && !_showing && _mode != LocalAdMode::None;
}

// A refused showing is only logged and onEnd is not called, so callers ask
// isRewardedVideoAvailable() first. In mode fail that still answers true, and the video stays
// loaded after the attempt.
void LocalMobileAds::showRewardedVideo(std::function<void(bool)> onEnd) {
    if (!isRewardedVideoAvailable()) {
        spdlog::warn("ads: first provider has no video to show");
        return;
    }
    if (_mode == LocalAdMode::Fail) {
        spdlog::warn("ads: first provider's video failed to start");
        return;
    }
    _loaded = false;
    _showing = true;
    ++_showings;
    unsigned gen = _generation;
    std::weak_ptr<bool> alive = _alive;
    bool started = _card.play(_videoSeconds, [this, alive, gen, onEnd = std::move(onEnd)](bool completed) {
        if (alive.expired()) return;
        // State is restored and the next load started before the generation check, so forgetting
        // callbacks cannot leave the provider stuck in a showing.
        _showing = false;
        _loadSoon();
        if (gen != _generation || !onEnd) return;
        _post([onEnd, completed] { onEnd(completed); });
    });
    if (!started) {
        _showing = false;
        // The card was busy, so the video was not used up and is put back.
        _loaded = true;
        spdlog::warn("ads: first provider cannot show now (another video is playing)");
    }
}

void LocalMobileAds::forgetCallbacks() { ++_generation; }

void LocalMobileAds::setMode(LocalAdMode mode) {
    // Mode none discards a loaded video at once; leaving it starts a new load unless one is still
    // running.
    _mode = mode;
    if (_mode == LocalAdMode::None) _loaded = false;
    _loadSoon();
}

void LocalMobileAds::setTimings(float videoSeconds, float loadSeconds) {
    _videoSeconds = videoSeconds;
    _loadSeconds = loadSeconds;
}

}  // namespace tw
