/*
 * Checks how the options of the local ads are put together from the settings JSON, from
 * environment variables that override it, and from values given to apply(). The first two are read
 * leniently: a bad value is dropped and the one below it stands. apply() is strict, and answers a
 * bad value with false and an error text.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ads/LocalAdsOptions.h"

namespace tw {
namespace {

struct OptionsCase {
    const char* settings;
    const char* envPrimary;  // nullptr: unset
    const char* envSeconds;
    LocalAdMode primary, secondary;
    float videoSeconds;
};

TEST(LocalAdsOptions, SettingsThenEnvironment) {
    // Where neither source gives a usable value, Ready and 5 seconds are expected. The last row's
    // settings are an array and not an object; they count as empty, and the environment still
    // applies.
    const OptionsCase cases[] = {
        {"{}", nullptr, nullptr, LocalAdMode::Ready, LocalAdMode::Ready, 5},
        {R"({"adsPrimaryMode":"none","adsSecondaryMode":"initfail","adsVideoSeconds":2})", nullptr, nullptr,
         LocalAdMode::None, LocalAdMode::InitFail, 2},
        // Bad values are ignored one by one; the good ones still count.
        {R"({"adsPrimaryMode":"maybe","adsSecondaryMode":"fail","adsVideoSeconds":-1})", nullptr, nullptr,
         LocalAdMode::Ready, LocalAdMode::Fail, 5},
        {R"({"adsPrimaryMode":7,"adsVideoSeconds":"long"})", nullptr, nullptr, LocalAdMode::Ready,
         LocalAdMode::Ready, 5},
        // The environment wins over the settings, unless its value is bad.
        {R"({"adsPrimaryMode":"none"})", "fail", "0.5", LocalAdMode::Fail, LocalAdMode::Ready, 0.5f},
        {R"({"adsPrimaryMode":"none","adsVideoSeconds":3})", "sometimes", "3s", LocalAdMode::None,
         LocalAdMode::Ready, 3},
        {"[1,2]", "unsupported", nullptr, LocalAdMode::Unsupported, LocalAdMode::Ready, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        // Each row sets or clears both variables, so nothing leaks in from the row before or from
        // the shell that started the tests.
        if (c.envPrimary)
            ::setenv("TWINLINE_ADS_PRIMARY", c.envPrimary, 1);
        else
            ::unsetenv("TWINLINE_ADS_PRIMARY");
        if (c.envSeconds)
            ::setenv("TWINLINE_ADS_VIDEO_SECONDS", c.envSeconds, 1);
        else
            ::unsetenv("TWINLINE_ADS_VIDEO_SECONDS");
        auto o = LocalAdsOptions::fromSettings(nlohmann::json::parse(c.settings));
        EXPECT_EQ(o.primary, c.primary);
        EXPECT_EQ(o.secondary, c.secondary);
        EXPECT_FLOAT_EQ(o.videoSeconds, c.videoSeconds);
    }
    ::unsetenv("TWINLINE_ADS_PRIMARY");
    ::unsetenv("TWINLINE_ADS_VIDEO_SECONDS");
}

TEST(LocalAdsOptions, DriverValues) {
    LocalAdsOptions o;
    std::string error;
    EXPECT_TRUE(o.apply({{"primary", "none"}, {"secondary", "fail"}, {"loadSeconds", 0}}, error)) << error;
    EXPECT_EQ(o.primary, LocalAdMode::None);
    EXPECT_EQ(o.secondary, LocalAdMode::Fail);
    EXPECT_FLOAT_EQ(o.loadSeconds, 0);
    // Numbers must be JSON numbers within range: "5" is text, 601 is too long and -0.1 is below
    // zero, while a load time of exactly 0 was accepted above.
    for (const char* bad : {R"({"primary":"sometimes"})", R"({"secondary":1})", R"({"videoSeconds":"5"})",
                            R"({"videoSeconds":601})", R"({"loadSeconds":-0.1})"}) {
        SCOPED_TRACE(bad);
        // Emptied each time, so that every bad value has to produce a message itself.
        error.clear();
        EXPECT_FALSE(o.apply(nlohmann::json::parse(bad), error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace tw
