#pragma once
#include "platform/ads/LocalAdsOptions.h"
#include "platform/ads/LocalMobileAds.h"
#include "platform/ads/LocalVideoAds.h"
#include "platform/ads/SponsorCard.h"

namespace tw {

// The desktop's two local rewarded-video providers, sharing one sponsor card. While it lives
// it is AdServices::primary and ::secondary, and the driver has the "ads" command and state.
class LocalAds {
public:
    explicit LocalAds(const LocalAdsOptions& options);
    ~LocalAds();
    LocalAds(const LocalAds&) = delete;
    LocalAds& operator=(const LocalAds&) = delete;

    LocalMobileAds& primary() { return _primary; }
    LocalVideoAds& secondary() { return _secondary; }
    SponsorCard& card() { return _card; }
    const LocalAdsOptions& options() const { return _options; }
    // Changes modes and timings of the live providers (the driver's "ads" command).
    bool apply(const nlohmann::json& j, std::string& error);

    static LocalAds* current();

private:
    LocalAdsOptions _options;
    SponsorCard _card;
    LocalMobileAds _primary;
    LocalVideoAds _secondary;
};

// The app's wiring: one LocalAds for the run of an engine (call after the engine exists, and
// uninstall before or after it goes).
void installLocalAds(const LocalAdsOptions& options);
void uninstallLocalAds();

}  // namespace tw
