/*
 * Checks the desktop device layer: language, links, device id, network switch, platform, clock and
 * quitting. Each test builds a DesktopDevice on its own temporary directory and steers it through
 * environment variables or a fake opener program. ScopedEnv and TempDir limit those changes to a
 * scope, so blocks and declaration order matter. The environment belongs to the whole process, so
 * these tests must not run in parallel threads.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>

#include "lang/LangTestSupport.h"
#include "platform/device/DesktopDevice.h"
#include "platform/device/DeviceIdFile.h"
#include "platform/device/LinkPolicy.h"
#include "platform/device/LocaleLanguage.h"
#include "platform/device/Reachability.h"

using twtest::ScopedEnv;
using twtest::TempDir;

// The language is the part before the first "_", "-", "." or "@", put in lower case: "EN_us" gives
// "en". Three letters are accepted, as in "fil". Names without a usable language part, such as
// "C", "x" or "12_34", fall back to English.
TEST(DeviceLanguage, LocaleNamesGiveTheirLanguage) {
    const std::pair<const char*, const char*> cases[] = {
        {"vi_VN.UTF-8", "vi"},
        {"ko_KR.UTF-8", "ko"},
        {"fr_FR@euro", "fr"},
        {"es", "es"},
        {"EN_us", "en"},
        {"de-DE", "de"},
        {"fil_PH.UTF-8", "fil"},
        {"C", "en"},
        {"POSIX", "en"},
        {"C.UTF-8", "en"},
        {"", "en"},
        {"x", "en"},
        {"12_34", "en"},
        {"/etc/passwd", "en"},
    };
    for (auto [locale, lang] : cases) EXPECT_EQ(tw::languageFromLocale(locale), lang) << locale;
}

TEST(DeviceLanguage, EnvironmentIsReadInPosixOrder) {
    // All three variables are set, so the settings of the machine running the test cannot decide
    // the result.
    ScopedEnv all("LC_ALL", "vi_VN.UTF-8"), msg("LC_MESSAGES", "ko_KR.UTF-8"), lang("LANG", "fr_FR.UTF-8");
    TempDir dir;
    // The device is built once and still follows the later changes, so language() must read the
    // environment at each call and not keep an early answer.
    tw::DesktopDevice device(dir.str());
    EXPECT_EQ(device.language(), "vi");
    {
        ScopedEnv emptyAll("LC_ALL", "");  // an empty variable counts as unset
        EXPECT_EQ(device.language(), "ko");
        ScopedEnv noMsg("LC_MESSAGES", std::nullopt);
        EXPECT_EQ(device.language(), "fr");
        ScopedEnv noLang("LANG", std::nullopt);
        EXPECT_EQ(device.language(), "en");
    }
}

// A link needs a known scheme, "://" and a host, and the scheme may be in upper case. Spaces,
// control characters and non-ASCII letters are refused, as is a leading dash, which an opener
// could take for an option. Shell characters such as ";" and "$(" are accepted, because the link
// is passed on without a shell.
TEST(DeviceLinks, OnlyWebAndStoreLinksAreOpened) {
    const char* accepted[] = {
        "https://example.com/game?id=1&x=%20",
        "http://a",
        "HTTPS://Example.com",
        "market://details?id=com.example.twinline",
        "itms-apps://itunes.apple.com/app/id123456",
        "https://example.com/a;b$(c)`d`'e'",
    };
    const char* refused[] = {
        "",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://example.com",
        "mailto:someone@example.com",
        "https:",
        "https://",
        "https:///path",
        "http:example.com",
        "market:details",
        "-https://example.com",
        "--help",
        "https://exa mple.com",
        "https://example.com/\n",
        "https://example.com/\t",
        "https://bücher.example",
        "example.com",
    };
    for (auto* u : accepted) EXPECT_TRUE(tw::isOpenableLink(u)) << u;
    for (auto* u : refused) EXPECT_FALSE(tw::isOpenableLink(u)) << u;
    // The prefix has 14 characters, so the lengths tried are 2014 and 2114; the limit must lie
    // between them.
    EXPECT_TRUE(tw::isOpenableLink("https://e.com/" + std::string(2000, 'a')));
    EXPECT_FALSE(tw::isOpenableLink("https://e.com/" + std::string(2100, 'a')));
}

namespace {

// A stand-in for xdg-open that writes its argument count and first argument to a file.
std::string makeFakeOpener(const TempDir& dir) {
    auto script = dir.path / "opener";
    // The count ends in a newline and the link does not, so the file reads "1\n" followed by the
    // link. The paths stand in single quotes, so the directory name must not contain one.
    twtest::writeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" > '" + (dir.path / "out").string() +
                                  "'\nprintf '%s' \"$1\" >> '" + (dir.path / "out").string() + "'\n");
    // The script is started as a program and therefore needs its execute bit.
    chmod(script.c_str(), 0755);
    return script.string();
}

}  // namespace

TEST(DeviceLinks, LinkReachesTheOpenerAsOneArgumentWithoutAShell) {
    TempDir dir;
    tw::DesktopDevice device(dir.str(), makeFakeOpener(dir));
    const std::string p = dir.str();
    // Each of these would create a file if any shell read the link.
    const std::string url = "https://example.com/a;touch${IFS}" + p + "/one$(touch${IFS}" + p +
                            "/two)`touch${IFS}" + p + "/three`&q=1|touch${IFS}" + p + "/four";
    // If the link were refused, the missing files below would prove nothing, so the test stops
    // here.
    ASSERT_TRUE(tw::isOpenableLink(url));
    device.openUrl(url);
    // The opener is a process of its own; without the wait, its output might not be written when
    // it is read.
    device.waitForOpeners();
    EXPECT_EQ(twtest::readFile(dir.path / "out"), "1\n" + url);
    for (const char* f : {"one", "two", "three", "four"})
        EXPECT_FALSE(std::filesystem::exists(dir.path / f)) << f;
}

TEST(DeviceLinks, RefusedLinksAndMissingOpenersStartNothing) {
    TempDir dir;
    tw::DesktopDevice device(dir.str(), makeFakeOpener(dir));
    twtest::LogCapture log;
    device.openUrl("file:///etc/passwd");
    device.openUrl("--help");
    device.waitForOpeners();
    // The fake opener writes this file whenever it runs, so its absence shows that neither link
    // started it.
    EXPECT_FALSE(std::filesystem::exists(dir.path / "out"));
    EXPECT_NE(log.text().find("refused"), std::string::npos);

    tw::DesktopDevice noOpener(dir.str(), (dir.path / "no-such-opener").string());
    noOpener.openUrl("https://example.com");
    noOpener.waitForOpeners();
    EXPECT_NE(log.text().find("cannot start"), std::string::npos);
}

// The inner block ends the first device before the file is read, so the later device can only get
// the same id from disk. A second directory yields another id, which ties the id to the data
// directory and not to the machine.
TEST(DeviceId, MadeOnceAndKeptInTheDataDirectory) {
    TempDir dir;
    const auto data = dir.path / "nested" / "data";  // created on demand
    std::string id;
    {
        tw::DesktopDevice device(data.string());
        id = device.deviceId();
        EXPECT_EQ(device.deviceId(), id);
    }
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(twtest::readFile(data / "device_id"), id + "\n");
    EXPECT_EQ(tw::DesktopDevice(data.string()).deviceId(), id);

    TempDir other;
    EXPECT_NE(tw::DesktopDevice(other.str()).deviceId(), id);
}

// A file with unusable content is replaced by a new id. When nothing can be stored, the device
// still has to remember its id, or two calls would give different ones.
TEST(DeviceId, DamagedOrUnwritableFileStillGivesAnId) {
    TempDir dir;
    twtest::writeFile(dir.path / "device_id", "not an id\n");
    std::string fresh = tw::loadOrCreateDeviceId(dir.str());
    EXPECT_EQ(fresh.size(), 32u);
    EXPECT_EQ(twtest::readFile(dir.path / "device_id"), fresh + "\n");

    // A file where the data directory should be: the id lives for this run only.
    twtest::writeFile(dir.path / "blocked", "");
    tw::DesktopDevice device((dir.path / "blocked").string());
    std::string id = device.deviceId();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(device.deviceId(), id);
}

TEST(DeviceNetwork, OfflineSwitchWins) {
    TempDir dir;
    tw::DesktopDevice device(dir.str());
    {
        ScopedEnv off("TWINLINE_OFFLINE", "1");
        EXPECT_FALSE(device.isConnectedInternet());
    }
    ScopedEnv on("TWINLINE_OFFLINE", "0");
    // With "0" the answer depends on the machine, so it is compared with the interface check and
    // not with a fixed value.
    EXPECT_EQ(device.isConnectedInternet(), tw::hasUsableNetworkInterface());
}

// An unset variable and an unknown name such as "windows" both give Desktop, and setPlatform()
// overrides the result afterwards.
TEST(DevicePlatform, DesktopUnlessToldOtherwise) {
    TempDir dir;
    const std::pair<std::optional<std::string>, tw::PlatformKind> cases[] = {
        {std::nullopt, tw::PlatformKind::Desktop},
        {"android", tw::PlatformKind::Android},
        {"iOS", tw::PlatformKind::IOS},
        {"desktop", tw::PlatformKind::Desktop},
        {"windows", tw::PlatformKind::Desktop},
    };
    for (const auto& [env, kind] : cases) {
        ScopedEnv e("TWINLINE_PLATFORM", env);
        // A new device is built for each case, so the check holds even if the variable is read
        // only at construction.
        EXPECT_EQ(tw::DesktopDevice(dir.str()).platform(), kind) << env.value_or("(unset)");
    }
    tw::DesktopDevice device(dir.str());
    device.setPlatform(tw::PlatformKind::IOS);
    EXPECT_EQ(device.platform(), tw::PlatformKind::IOS);
}

TEST(DeviceClock, UtcAndLocalTime) {
    TempDir dir;
    tw::DesktopDevice device(dir.str());
    std::time_t before = std::time(nullptr);
    int64_t utc = device.utcNowSeconds();
    // Allows up to two seconds between the two readings, so a slow machine does not fail the test.
    EXPECT_GE(utc, before);
    EXPECT_LE(utc, before + 2);

    // POSIX zone "UTC-14" is 14 hours ahead of UTC; no zone database needed.
    {
        ScopedEnv tz("TZ", "UTC-14");
        // Makes the C library take up the changed TZ; localtime_r is not required to do so by
        // itself.
        tzset();
        tw::Device::LocalTime local{};
        std::time_t t1 = 0, t2 = 0;
        do {  // retry if the second ticked over while reading
            t1 = std::time(nullptr);
            local = device.localNow();
            t2 = std::time(nullptr);
        } while (t1 != t2);
        // Moves the time by 14 * 3600 = 50400 seconds and reads it as UTC, which gives the
        // expected local fields without using the zone code under test.
        std::time_t shifted = t1 + 14 * 3600;
        std::tm expect{};
        gmtime_r(&shifted, &expect);
        // std::tm counts years from 1900 and months from 0, while the device reports calendar
        // numbers.
        EXPECT_EQ(local.year, expect.tm_year + 1900);
        EXPECT_EQ(local.month, expect.tm_mon + 1);
        EXPECT_EQ(local.day, expect.tm_mday);
        EXPECT_EQ(local.hour, expect.tm_hour);
        EXPECT_EQ(local.minute, expect.tm_min);
        EXPECT_EQ(local.second, expect.tm_sec);
    }
    // The block has put TZ back by now; this makes the library follow, so later tests do not stay
    // 14 hours ahead.
    tzset();
}

TEST(DeviceQuit, RaisesTheFlagAndCallsBackOnce) {
    TempDir dir;
    tw::DesktopDevice device(dir.str());
    int calls = 0;
    device.setOnQuit([&] { ++calls; });
    EXPECT_FALSE(device.quitRequested());
    device.quit();
    // The second call must leave the flag set without running the callback again.
    device.quit();
    EXPECT_TRUE(device.quitRequested());
    EXPECT_EQ(calls, 1);
}
