// The game's data files come from the asset root the host is given, not from the build's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/GameHost.h"
#include "engine/Services.h"
#include "lang/LangService.h"
#include "platform/StoreTempDir.h"
#include "platform/resources/FileAssetSource.h"
#include "state/Config.h"
#include "state/Settings.h"

namespace tw {
namespace {

TEST(AssetRoot, SettingsAndWordTablesComeFromTheHostsAssetRoot) {
    test::StoreTempDir dir;
    const std::filesystem::path root = dir.path() / "assets";
    std::filesystem::create_directories(root / "lang");
    std::ofstream(root / "settings.json") << R"({"rateWebURL": "https://example.test/rate"})";
    std::ofstream(root / "lang" / "en.txt") << "level = \"Stage\"\n";

    NullRenderer renderer;
    RecordingAudio audio;
    GameHost host;
    HostConfig hc;
    hc.memoryStore = true;
    hc.assetDir = root.string();
    std::string error;
    ASSERT_TRUE(host.open(hc, renderer, audio, error)) << error;
    EXPECT_TRUE(Services::missing().empty());
    EXPECT_EQ(Config::rateWebURL(), "https://example.test/rate");
    LangService lang;
    lang.setLanguage("en");
    EXPECT_EQ(lang.getText("level"), "Stage");
    EXPECT_EQ(lang.getText("close"), "Unknown") << "nothing from the build's own tables";
    host.close();
    EXPECT_EQ(Services::assets, nullptr);
    // The next test reads the real settings again.
    ASSERT_TRUE(Settings::load(FileAssetSource(TWINLINE_ASSET_DIR)));
}

}  // namespace
}  // namespace tw
