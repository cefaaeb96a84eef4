/*
 * Checks what Config reports about platform, connection, time, links and progress by changing the
 * state behind it: the fake device the fixture wires into Services, and the settings read from a
 * JSON file. Cases on ConfigTest start with a freshly opened store and reset memory. The
 * ConfigLinksTest cases use no fixture and load settings themselves. Those settings are shared by
 * the whole process, so a test that replaces them has to load the real ones again before it ends.
 */
#include <fstream>

#include "platform/resources/FileAssetSource.h"
#include "state/ConfigFixture.h"
#include "state/Settings.h"

namespace tw {
namespace {

// Loads a settings file through an asset source rooted at its folder, as the app does.
bool loadSettingsFile(const std::filesystem::path& file) {
    // The folder becomes the source's root and the bare file name the asset asked for. The source
    // is a temporary, gone once load returns.
    return Settings::load(FileAssetSource(file.parent_path().string()), file.filename().string());
}

using test::ConfigTest;

TEST_F(ConfigTest, PlatformQueriesGoThroughTheDevice) {
    device.now = 1'766'485'800;
    EXPECT_EQ(Config::getCurrentTimeStamp(), 1'766'485'800);
    device.online = false;
    EXPECT_FALSE(Config::isConnectedInternet());
    device.online = true;
    EXPECT_TRUE(Config::isConnectedInternet());

    struct Case {
        PlatformKind kind;
        bool ios, android;
        std::string rate;
    };
    // Expected links come from the per-platform getters, so the cases hold whatever addresses the
    // settings contain.
    for (const Case& c : {Case{PlatformKind::IOS, true, false, Config::rateiOSURL()},
                          Case{PlatformKind::Android, false, true, Config::rateAndroidURL()},
                          Case{PlatformKind::Desktop, false, false, Config::rateWebURL()}}) {
        device.kind = c.kind;
        EXPECT_EQ(Config::isIOS(), c.ios);
        EXPECT_EQ(Config::isAndroid(), c.android);
        EXPECT_EQ(Config::rateURL(), c.rate);
    }
}

// In a browser (a page address) a phone has no store to follow: the web page is rated and the
// page itself is shared.
TEST_F(ConfigTest, InABrowserRateAndShareUseWebAddresses) {
    // Taken while the page address is still empty, to compare with after the page is cleared
    // below.
    const std::string storeShare = Config::facebookShareURL();
    device.page = "https://play.example.org/twinline/";
    for (PlatformKind kind : {PlatformKind::Android, PlatformKind::IOS, PlatformKind::Desktop}) {
        device.kind = kind;
        EXPECT_EQ(Config::rateURL(), Config::rateWebURL());
        EXPECT_EQ(Config::facebookShareURL(),
                  "https://www.facebook.com/sharer/sharer.php?u=https%3A%2F%2Fplay.example.org%2Ftwinline%2F");
    }
    device.page.clear();
    EXPECT_EQ(Config::facebookShareURL(), storeShare);
}

TEST_F(ConfigTest, WithoutWiredServicesNothingCrashes) {
    // Only the shared pointers are dropped; the fixture still owns the objects, and TearDown
    // clears the same pointers again.
    Services::device = nullptr;
    Services::scenes = nullptr;
    Services::store = nullptr;
    EXPECT_FALSE(Config::isConnectedInternet());
    EXPECT_FALSE(Config::isIOS());
    EXPECT_EQ(Config::getCurrentTimeStamp(), 0);  // no clock but the device's
    Config::loadLevel(1);
    // Progress is kept for the run, just not saved.
    Config::addRuby(5);
    // The 5 just added on top of a balance of 30, counted with no store to write to.
    EXPECT_EQ(Config::getRuby(), 35);
}

TEST(ConfigLinksTest, LinksComeFromTheSettingsFile) {
    ASSERT_TRUE(loadSettingsFile(std::filesystem::path(TWINLINE_SOURCE_DIR) / "assets" / "settings.json"));
    for (const std::string& url :
         {Config::rateiOSURL(), Config::rateAndroidURL(), Config::rateWebURL(), Config::facebookShareURL(),
          Config::facebookPageURL(), Config::googlePlusShareURL()})
        EXPECT_NE(url.find("://"), std::string::npos) << url;
    // rfind with position 0 can match only at the start, so a result of 0 means the link begins
    // with that scheme.
    EXPECT_EQ(Config::rateAndroidURL().rfind("market://", 0), 0u);
    EXPECT_EQ(Config::rateWebURL().rfind("https://", 0), 0u);
}

TEST(ConfigLinksTest, BrokenSettingsFileGivesEmptyLinksNotACrash) {
    test::StoreTempDir dir;
    const auto broken = dir.path() / "settings.json";
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // load reads it.
    std::ofstream(broken) << "{ \"rateWebURL\": ";
    EXPECT_FALSE(loadSettingsFile(broken));
    EXPECT_EQ(Config::rateWebURL(), "");
    // Valid JSON, but an array has no keys to look up, so the load must fail as well.
    std::ofstream(broken, std::ios::trunc) << "[1, 2]";
    EXPECT_FALSE(loadSettingsFile(broken));
    EXPECT_FALSE(loadSettingsFile(dir.path() / "missing.json"));
    EXPECT_EQ(Settings::getString("rateWebURL", "fallback"), "fallback");
    std::ofstream(broken, std::ios::trunc) << R"({"rateWebURL": 5, "n": 3, "b": true})";
    EXPECT_TRUE(loadSettingsFile(broken));
    EXPECT_EQ(Config::rateWebURL(), "");  // wrong type
    EXPECT_EQ(Settings::getInt("n"), 3);
    EXPECT_TRUE(Settings::getBool("b"));
    // Puts the app's own settings back for tests that run later in this process.
    ASSERT_TRUE(Settings::load(*Services::assets));
}

}  // namespace
}  // namespace tw
