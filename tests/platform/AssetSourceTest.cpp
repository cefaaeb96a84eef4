// The file-backed asset source: what it reads, and what it refuses to read.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/StoreTempDir.h"
#include "platform/resources/FileAssetSource.h"

namespace tw {
namespace {

// Lays out an assets folder for each test, with secret.txt beside it, so that a path climbing out
// of the root leads to a real file and is not refused merely because nothing is there.
struct AssetSourceTest : ::testing::Test {
    test::StoreTempDir dir;
    std::filesystem::path root = dir.path() / "assets";
    void SetUp() override {
        std::filesystem::create_directories(root / "lang");
        std::ofstream(root / "settings.json", std::ios::binary) << "{\"a\": 1}";
        // The explicit length 10 keeps the NUL and the x behind it; read as a plain C string, the
        // text would end after 8 characters.
        std::ofstream(root / "lang" / "en.txt", std::ios::binary) << std::string("k = \"v\"\n\0x", 10);
        std::ofstream(dir.path() / "secret.txt") << "outside the root";
    }
};

TEST_F(AssetSourceTest, ReadsFilesUnderTheRootByRelativePath) {
    FileAssetSource assets(root.string() + "/");
    EXPECT_EQ(assets.readText("settings.json"), "{\"a\": 1}");
    const auto bytes = assets.readBytes("lang/en.txt");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->size(), 10u) << "bytes come whole, a NUL included";
    EXPECT_EQ(assets.describe("lang/en.txt"), (root / "lang" / "en.txt").string());
}

TEST_F(AssetSourceTest, MissingAssetsFoldersAndPathsOutOfTheRootReadAsNothing) {
    FileAssetSource assets(root.string());
    // Spellings that would lead to a file inside the root, such as lang/../settings.json, are
    // refused as well: the form of the path decides, not where it ends up.
    for (const char* path :
         {"missing.json", "lang", "lang/", "", "/etc/passwd", "../secret.txt", "lang/../../secret.txt",
          "lang/../settings.json", "./settings.json", "lang//en.txt", "lang\\en.txt"}) {
        EXPECT_FALSE(assets.readText(path).has_value()) << "'" << path << "'";
        EXPECT_FALSE(assets.readBytes(path).has_value()) << "'" << path << "'";
    }
    EXPECT_TRUE(AssetSource::isPlainRelativePath("lang/en.txt"));
    // Length 15 takes in the NUL and the /.. behind it, so a check that stopped at the NUL would
    // see only lang/en.txt and accept it.
    EXPECT_FALSE(AssetSource::isPlainRelativePath(std::string_view("lang/en.txt\0/..", 15)));
}

}  // namespace
}  // namespace tw
