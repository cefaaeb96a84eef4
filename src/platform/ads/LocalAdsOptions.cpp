/*
 * Turns mode names and second counts from the settings, the environment or a driver command into
 * provider options. All three sources are reduced to JSON with the same four short keys and pass
 * through apply(), which holds the type and range checks. fromSettings() starts from the defaults,
 * lays the settings over them and then the environment, so the later source wins. Those two log a
 * bad value and carry on, while a direct caller of apply() gets the message back.
 */
#include "platform/ads/LocalAdsOptions.h"

#include <spdlog/spdlog.h>

#include <cstdlib>

namespace tw {

namespace {

constexpr float kMaxSeconds = 600;

// Writes out only when the name is known, so a rejected text leaves the former mode in place. The
// what argument is the key name, put in front of the message.
bool setMode(LocalAdMode& out, const std::string& text, const char* what, std::string& error) {
    auto m = parseLocalAdMode(text);
    if (!m) {
        error =
            std::string(what) + ": unknown mode '" + text + "' (ready, none, fail, initfail, unsupported)";
        return false;
    }
    out = *m;
    return true;
}

bool setSeconds(float& out, double v, const char* what, std::string& error) {
    // Written as a negated range test so that NaN, which fails every comparison, is rejected too.
    // Both ends are allowed: 0 and 600 pass, 600.5 does not.
    if (!(v >= 0 && v <= kMaxSeconds)) {
        error = std::string(what) + ": seconds must be within 0 and 600";
        return false;
    }
    out = float(v);
    return true;
}

}  // namespace

// Names match exactly and in lower case, so "Ready" gives nullopt. Keep this list in step with
// localAdModeName() and with the message in setMode().
std::optional<LocalAdMode> parseLocalAdMode(const std::string& t) {
    if (t == "ready") return LocalAdMode::Ready;
    if (t == "none") return LocalAdMode::None;
    if (t == "fail") return LocalAdMode::Fail;
    if (t == "initfail") return LocalAdMode::InitFail;
    if (t == "unsupported") return LocalAdMode::Unsupported;
    return std::nullopt;
}

const char* localAdModeName(LocalAdMode m) {
    switch (m) {
        case LocalAdMode::Ready:
            return "ready";
        case LocalAdMode::None:
            return "none";
        case LocalAdMode::Fail:
            return "fail";
        case LocalAdMode::InitFail:
            return "initfail";
        case LocalAdMode::Unsupported:
            return "unsupported";
    }
    return "ready";
}

// Absent keys keep their value and unknown keys are ignored. Fields are written one by one, so
// when a later key is bad the earlier ones have already changed; a caller that needs all or
// nothing applies to a copy, as LocalAds::apply() does.
bool LocalAdsOptions::apply(const nlohmann::json& j, std::string& error) {
    struct Key {
        const char* name;
        LocalAdMode* mode;
        float* seconds;
    };
    // Each row sets just one of the two pointers, and that choice decides whether the value must
    // be a string or a number.
    const Key keys[] = {{"primary", &primary, nullptr},
                        {"secondary", &secondary, nullptr},
                        {"videoSeconds", nullptr, &videoSeconds},
                        {"loadSeconds", nullptr, &loadSeconds}};
    for (const Key& k : keys) {
        auto it = j.find(k.name);
        if (it == j.end()) continue;
        if (k.mode) {
            if (!it->is_string()) {
                error = std::string(k.name) + ": a mode name is a string";
                return false;
            }
            if (!setMode(*k.mode, it->get<std::string>(), k.name, error)) return false;
        } else {
            if (!it->is_number()) {
                error = std::string(k.name) + ": a number of seconds";
                return false;
            }
            if (!setSeconds(*k.seconds, it->get<double>(), k.name, error)) return false;
        }
    }
    return true;
}

LocalAdsOptions LocalAdsOptions::fromSettings(const nlohmann::json& settings) {
    LocalAdsOptions o;
    if (settings.is_object()) {
        nlohmann::json j = nlohmann::json::object();
        const std::pair<const char*, const char*> map[] = {{"adsPrimaryMode", "primary"},
                                                           {"adsSecondaryMode", "secondary"},
                                                           {"adsVideoSeconds", "videoSeconds"},
                                                           {"adsLoadSeconds", "loadSeconds"}};
        for (auto [from, to] : map)
            if (settings.contains(from)) j[to] = settings[from];
        // Each key is applied on its own, so a bad adsPrimaryMode does not stop adsVideoSeconds
        // from being taken.
        for (auto& [k, v] : j.items()) {
            std::string error;
            if (!o.apply(nlohmann::json{{k, v}}, error)) spdlog::error("settings: {}", error);
        }
    }
    o.applyEnvironment();
    return o;
}

void LocalAdsOptions::applyEnvironment() {
    const std::pair<const char*, const char*> vars[] = {{"TWINLINE_ADS_PRIMARY", "primary"},
                                                        {"TWINLINE_ADS_SECONDARY", "secondary"},
                                                        {"TWINLINE_ADS_VIDEO_SECONDS", "videoSeconds"},
                                                        {"TWINLINE_ADS_LOAD_SECONDS", "loadSeconds"}};
    for (auto [var, key] : vars) {
        const char* v = std::getenv(var);
        // A variable set to an empty text counts as not set.
        if (!v || !*v) continue;
        nlohmann::json j;
        std::string text = v;
        if (std::string(key).ends_with("Seconds")) {
            char* end = nullptr;
            double d = std::strtod(v, &end);
            // The whole text must be a number: "2.5" gives 2.5, while "5s" stops at the s and is
            // rejected.
            if (end == v || *end) {
                spdlog::error("{}: '{}' is not a number of seconds", var, text);
                continue;
            }
            j[key] = d;
        } else {
            j[key] = text;
        }
        std::string error;
        if (!apply(j, error)) spdlog::error("{}: {}", var, error);
    }
}

}  // namespace tw
