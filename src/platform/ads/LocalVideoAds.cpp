/*
 * Simulates the second provider, where the game asks for each load and showing by unit and is
 * answered through listeners. Requests check the state and then hand their answer to _report(),
 * which delays it and drops it if the listener was forgotten or the provider destroyed. A unit
 * moves from _loading to _loaded, and a showing takes it out again. Unlike the first provider,
 * nothing reloads by itself: the game must call load() before that unit can be shown again.
 */
#include "platform/ads/LocalVideoAds.h"

#include <spdlog/spdlog.h>

#include "engine/Engine.h"

namespace tw {

LocalVideoAds::LocalVideoAds(const LocalAdsOptions& o, SponsorCard& card)
    : _mode(o.secondary),
      _videoSeconds(o.videoSeconds),
      _loadSeconds(o.loadSeconds),
      _initSeconds(o.initSeconds),
      _card(card),
      _alive(std::make_shared<bool>(true)) {}

LocalVideoAds::~LocalVideoAds() { *_alive = false; }

// Both checks are made when the report runs, so forget() also stops reports that are already
// queued. The alive test must come first, since _forgotten belongs to this object. A null listener
// gets no report, and fn is then not run at all.
void LocalVideoAds::_report(const void* listener, float delay, std::function<void()> fn) {
    Engine* e = Engine::current();
    if (!e || !listener) return;
    std::weak_ptr<bool> alive = _alive;
    auto run = [this, alive, listener, fn = std::move(fn)] {
        if (alive.expired() || _forgotten.count(listener)) return;
        fn();
    };
    if (delay > 0)
        e->timers().after(delay, std::move(run), 0, /*unscaled=*/true);
    else
        e->tasks().post(std::move(run));
}

void LocalVideoAds::initialize(const std::string& gameId, bool testMode, VideoAdsInitListener* l) {
    if (_initializing || _initialized) return;
    // A new request makes a forgotten listener welcome again; otherwise its answer would be
    // dropped. load() and show() do the same.
    _forgotten.erase(l);
    _initializing = true;
    spdlog::info("ads: local second provider starts (game id '{}', test mode {}, mode {})", gameId, testMode,
                 localAdModeName(_mode));
    if (_mode == LocalAdMode::InitFail) {
        _report(l, _initSeconds, [this, l] {
            _initializing = false;
            l->onInitializationFailed(VideoAdsInitError::InternalError, "the local provider is set to fail");
        });
        return;
    }
    _report(l, _initSeconds, [this, l] {
        _initializing = false;
        _initialized = true;
        l->onInitializationComplete();
    });
}

// Before initialisation the failure comes at the next run of the task queue. A repeated request
// for a unit still loading is dropped, and only the first listener gets the answer.
void LocalVideoAds::load(const std::string& unit, VideoAdsLoadListener* l) {
    _forgotten.erase(l);
    if (!_initialized) {
        _report(l, 0, [l, unit] {
            l->onAdsFailedToLoad(unit, VideoAdsLoadError::Initialization, "not initialised");
        });
        return;
    }
    if (_loading.count(unit)) return;
    _loading.insert(unit);
    _report(l, _loadSeconds, [this, l, unit] {
        _loading.erase(unit);
        // The mode counts at the end of the wait, not at the request: switching from ready to none
        // half a second into a one-second load gives NoFill.
        if (_mode == LocalAdMode::None) {
            l->onAdsFailedToLoad(unit, VideoAdsLoadError::NoFill, "no video to show");
            return;
        }
        _loaded.insert(unit);
        l->onAdsAdLoaded(unit);
    });
}

void LocalVideoAds::show(const std::string& unit, VideoAdsShowListener* l) {
    _forgotten.erase(l);
    auto fail = [this, l, unit](VideoAdsShowError err, std::string msg) {
        _report(l, 0, [l, unit, err, msg] { l->onAdsShowFailure(unit, err, msg); });
    };
    // The order of the tests decides which error is reported: a unit that is not loaded gives
    // NotReady even while another video is showing. None of these failures uses up the loaded
    // video.
    if (!_initialized) return fail(VideoAdsShowError::NotInitialized, "not initialised");
    if (!_loaded.count(unit)) return fail(VideoAdsShowError::NotReady, "no video loaded");
    if (_showing) return fail(VideoAdsShowError::AlreadyShowing, "a video is already showing");
    if (_mode == LocalAdMode::Fail)
        return fail(VideoAdsShowError::VideoPlayerError, "the local provider is set to fail");
    std::weak_ptr<bool> alive = _alive;
    bool started = _card.play(
        _videoSeconds,
        [this, alive, l, unit](bool completed) {
            if (alive.expired()) return;
            _showing = false;
            auto state = completed ? VideoAdsCompletion::Completed : VideoAdsCompletion::Skipped;
            _report(l, 0, [l, unit, state] { l->onAdsShowComplete(unit, state); });
        },
        [this, l, unit] { _report(l, 0, [l, unit] { l->onAdsShowClick(unit); }); });
    // The card is shared with the first provider, so it can be busy although _showing is false
    // here. The unit stays loaded in that case.
    if (!started) return fail(VideoAdsShowError::AlreadyShowing, "another video is playing");
    _loaded.erase(unit);
    _showing = true;
    ++_showings;
    // The card calls back only on a later timer tick or press, so the start report is queued ahead
    // of the click and completion reports.
    _report(l, 0, [l, unit] { l->onAdsShowStart(unit); });
}

// Listeners are stored as plain addresses. An object that implements several listener interfaces
// may have a different address for each, so it is forgotten separately through each one.
void LocalVideoAds::forget(const VideoAdsInitListener* l) { _forgotten.insert(l); }
void LocalVideoAds::forget(const VideoAdsLoadListener* l) { _forgotten.insert(l); }
void LocalVideoAds::forget(const VideoAdsShowListener* l) { _forgotten.insert(l); }

void LocalVideoAds::setTimings(float videoSeconds, float loadSeconds) {
    _videoSeconds = videoSeconds;
    _loadSeconds = loadSeconds;
}

}  // namespace tw
