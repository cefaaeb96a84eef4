#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tw {

// How a local rewarded-video provider behaves, so every path of the game's video buttons can
// be played on a desktop:
//   ready        initialises, loads and shows videos (the sponsor card)
//   none         never has a video (the second provider's loads fail with "no fill")
//   fail         has videos, but every showing fails to start
//   initfail     (second provider) its initialisation fails
//   unsupported  (second provider) not supported on this device: never initialised
enum class LocalAdMode { Ready, None, Fail, InitFail, Unsupported };

std::optional<LocalAdMode> parseLocalAdMode(const std::string& text);
const char* localAdModeName(LocalAdMode mode);

struct LocalAdsOptions {
    LocalAdMode primary = LocalAdMode::Ready;
    LocalAdMode secondary = LocalAdMode::Ready;
    float videoSeconds = 5;  // length of a "video" in real time
    float loadSeconds = 1;   // real time until a video is available after start or a showing
    float initSeconds = 0.5f;

    // From the build settings: "adsPrimaryMode", "adsSecondaryMode", "adsVideoSeconds",
    // "adsLoadSeconds"; then the environment overrides them: TWINLINE_ADS_PRIMARY,
    // TWINLINE_ADS_SECONDARY, TWINLINE_ADS_VIDEO_SECONDS, TWINLINE_ADS_LOAD_SECONDS.
    // Bad values are logged and ignored.
    static LocalAdsOptions fromSettings(const nlohmann::json& settings);
    void applyEnvironment();
    // The same keys as the settings, from a driver command ("primary", "secondary",
    // "videoSeconds", "loadSeconds"); false with a message on a bad value.
    bool apply(const nlohmann::json& j, std::string& error);
};

}  // namespace tw
