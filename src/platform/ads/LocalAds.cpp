/*
 * Builds two video providers around one sponsor card, publishes them to the game through
 * AdServices, and lets the driver read and change them. The constructor fills the global pointers
 * and the destructor clears those that still point at its own members, so a provider pointer must
 * not be kept past uninstallLocalAds(). Driver requests reach the live instance through s_current
 * and end in apply().
 */
#include "platform/ads/LocalAds.h"

#include <memory>

#include "engine/AdServices.h"
#include "engine/Driver.h"

namespace tw {

namespace {

LocalAds* s_current = nullptr;

std::unique_ptr<LocalAds>& installed() {
    static std::unique_ptr<LocalAds> p;
    return p;
}

nlohmann::json stateOf(LocalAds& a) {
    nlohmann::json units = nlohmann::json::array();
    for (const auto& u : a.secondary().loadedUnits()) units.push_back(u);
    return {{"primary",
             {{"mode", localAdModeName(a.primary().mode())},
              {"initialized", a.primary().initialized()},
              {"available", a.primary().isRewardedVideoAvailable()},
              {"showing", a.primary().showing()},
              {"showings", a.primary().showings()}}},
            {"secondary",
             {{"mode", localAdModeName(a.secondary().mode())},
              {"initialized", a.secondary().isInitialized()},
              {"loaded", units},
              {"showing", a.secondary().showing()},
              {"showings", a.secondary().showings()}}},
            {"sponsorCard", {{"playing", a.card().playing()}, {"secondsLeft", a.card().secondsLeft()}}}};
}

// Runs once per process. The hooks capture no instance but read s_current on each call, so they
// stay valid when one LocalAds replaces another.
void registerDriverHooks() {
    static bool done = false;
    if (done) return;
    done = true;
    Driver::addStateProvider("ads", []() -> nlohmann::json {
        if (!s_current) return nullptr;
        return stateOf(*s_current);
    });
    Driver::addCommand("ads", [](const nlohmann::json& req) -> nlohmann::json {
        if (!s_current) return Driver::error("no local advertising providers in this run");
        std::string error;
        if (!s_current->apply(req, error)) return Driver::error(error);
        return {{"ads", stateOf(*s_current)}};
    });
}

}  // namespace

LocalAds::LocalAds(const LocalAdsOptions& o)
    : _options(o), _primary(_options, _card), _secondary(_options, _card) {
    AdServices::primary = &_primary;
    AdServices::secondary = &_secondary;
    s_current = this;
    registerDriverHooks();
}

LocalAds::~LocalAds() {
    // Ends a running showing without a report, before the providers that its callbacks point to
    // are destroyed.
    _card.cancel();
    if (AdServices::primary == &_primary) AdServices::primary = nullptr;
    if (AdServices::secondary == &_secondary) AdServices::secondary = nullptr;
    if (s_current == this) s_current = nullptr;
}

// Works on a copy, so one bad value leaves everything as it was. Timings go in before modes
// because the first provider's setMode() may start a load at once: going from none to ready with
// loadSeconds 3 waits 3 seconds, not the former delay.
bool LocalAds::apply(const nlohmann::json& j, std::string& error) {
    LocalAdsOptions next = _options;
    if (!next.apply(j, error)) return false;
    _options = next;
    _primary.setTimings(_options.videoSeconds, _options.loadSeconds);
    _secondary.setTimings(_options.videoSeconds, _options.loadSeconds);
    _primary.setMode(_options.primary);
    _secondary.setMode(_options.secondary);
    return true;
}

LocalAds* LocalAds::current() { return s_current; }

void installLocalAds(const LocalAdsOptions& options) {
    // The old instance is destroyed before the new one is built, so the two do not overlap.
    installed().reset();
    installed() = std::make_unique<LocalAds>(options);
}

void uninstallLocalAds() { installed().reset(); }

}  // namespace tw
