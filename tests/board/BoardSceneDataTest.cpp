/*
 * Checks the board scene file and its loader: the choice of layout by aspect, the geometry and
 * difficulty tables of the real data, the refusal of spoiled data, and the copy shared between
 * levels. The tests on content read the real file through realData(), while those on faults write
 * a spoiled copy to a temporary file and look for its path and the faulty field in the error text.
 * The last two change process-wide state, an environment variable and Services::assets, and put it
 * back before they end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "board/BoardSceneDataCache.h"
#include "data/BoardDataFile.h"
#include "engine/Services.h"
#include "platform/resources/FileAssetSource.h"

namespace tw {
namespace {

// Built from the source directory, so it does not follow TWINLINE_ASSET_DIR.
const std::string kRealFile = std::string(TWINLINE_SOURCE_DIR) + "/assets/scenes/board.json";

BoardSceneData realData() {
    std::string error;
    auto d = loadBoardSceneData(kRealFile, error);
    EXPECT_TRUE(d) << error;
    // A failed load is reported by the EXPECT above; the default value only lets the calling test
    // run on.
    return d.value_or(BoardSceneData{});
}

TEST(BoardSceneData, LayoutsAreChosenByScreenAspect) {
    for (auto [aspect, layout] :
         {std::pair{16.f / 9, 1}, {1.7f, 1}, {1.6f, 2}, {1.5f, 2}, {4.f / 3, 3}, {1.f, 3}})
        EXPECT_EQ(selectBoardLayout(aspect), layout) << aspect;
}

// The world shows 720 units of height at every aspect, origin at the centre, y up; the top band
// is kept for the time bar and buttons. Each layout, ring included, must fit the narrowest
// screen it serves.
TEST(BoardSceneData, EachLayoutFitsItsScreensBelowTheTopBar) {
    const BoardSceneData d = realData();
    std::ifstream in(kRealFile);
    const auto j = nlohmann::json::parse(in);
    const float height = j.at("world").at("visibleHeight").get<float>();
    const float topBar = j.at("world").at("topBarHeight").get<float>();
    const float narrowest[3] = {1.7f, 1.5f, 4.f / 3};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        const BoardTemplate& t = d.layouts[size_t(i)];
        EXPECT_EQ(t._rows, 10);
        EXPECT_EQ(t._cols, 16);
        // boardLeft is the centre of column 1. The ring column's centre lies one pitch further
        // left and its outer edge another half, hence 1.5. On the right, column 15 is 14 pitches
        // from boardLeft, plus half a pitch: 16 - 1.5 = 14.5.
        const float left = t.boardLeft - 1.5f * t.boardItemDistanceX;
        const float right = t.boardLeft + (float(t._cols) - 1.5f) * t.boardItemDistanceX;
        const float top = t.boardTop + 1.5f * t.boardItemDistanceY;
        const float bottom = t.boardTop - (float(t._rows) - 1.5f) * t.boardItemDistanceY;
        // Half of the visible width, which is height times aspect: 720 * 1.7 / 2 = 612 for the
        // first layout.
        const float halfWidth = height * narrowest[i] / 2;
        EXPECT_GE(left, -halfWidth);
        EXPECT_LE(right, halfWidth);
        EXPECT_LE(top, height / 2 - topBar);
        EXPECT_GE(bottom, -height / 2);
        EXPECT_NEAR(left + right, 0, 1);  // centred
        EXPECT_GT(t.tileScale, 0.5f);
        EXPECT_LE(t.tileScale, 1.0f);
    }
}

TEST(BoardSceneData, DifficultiesAndChallengeTablesGrowHarderFairly) {
    const BoardSceneData d = realData();
    for (size_t i = 1; i < 5; ++i) {
        EXPECT_GT(d.difficulties[i].maxPic, d.difficulties[i - 1].maxPic);
        EXPECT_LT(d.difficulties[i].numberOfSeconds, d.difficulties[i - 1].numberOfSeconds);
    }
    EXPECT_EQ(d.difficulties[1].maxPic, 20);  // the documented defaults sit at "normal"
    EXPECT_EQ(d.difficulties[1].numberOfSeconds, 300);
    // Pairs per shape on 10 x 16 after the odd-count rule.
    const int pairs[23] = {0,  28, 17, 22, 25, 36, 29, 24, 32, 32, 38, 20,
                           20, 21, 29, 21, 28, 22, 30, 28, 28, 28, 50};
    for (int s = 1; s <= 22; ++s) {
        SCOPED_TRACE(s);
        // Normal difficulty, first round: between 3 and 8 seconds a pair, kinds below the pairs.
        const double seconds = d.challenge.levelNumberOfSeconds[size_t(s)] - s - 5;
        EXPECT_GE(seconds / pairs[s], 3.0);
        EXPECT_LE(seconds / pairs[s], 8.0);
        EXPECT_LT(d.challenge.levelMaxPics[size_t(s)] + 2, pairs[s]);
    }
}

// The name depends on the process id alone, so two of these alive at once in one process would
// share a file. The tests below keep each in its own scope.
struct TempFile {
    std::filesystem::path path;
    explicit TempFile(const std::string& text)
        : path(std::filesystem::temp_directory_path() /
               ("board_test_" + std::to_string(::getpid()) + ".json")) {
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // a loader opens the path.
        std::ofstream(path) << text;
    }
    ~TempFile() { std::filesystem::remove(path); }
};

TEST(BoardSceneData, BadDataIsRefusedWithTheFileAndTheFaultNamed) {
    std::ifstream in(kRealFile);
    const auto good = nlohmann::json::parse(in);
    struct Bad {
        const char* name;
        std::function<void(nlohmann::json&)> spoil;
        const char* mentions;
    };
    const std::vector<Bad> cases = {
        {"short table", [](auto& j) { j["challenge"]["levelMaxPics"].erase(0); }, "levelMaxPics"},
        {"too many kinds", [](auto& j) { j["difficultySettings"][2]["maxPic"] = 36; },
         "difficultySettings[2].maxPic"},
        {"grid too small", [](auto& j) { j["boardLayouts"][1]["_cols"] = 14; }, "boardLayouts[1]._cols"},
        {"odd inner count",
         [](auto& j) {
             // 11 x 17 leaves an inner area of 9 x 15 = 135 cells, an odd number that cannot be
             // dealt in pairs.
             j["boardLayouts"][0]["_rows"] = 11;
             j["boardLayouts"][0]["_cols"] = 17;
         },
         "even"},
        {"missing field", [](auto& j) { j["boardLayouts"][2].erase("boardTop"); }, "boardTop"},
        {"text for a number", [](auto& j) { j["boardLayouts"][0]["tileScale"] = "big"; }, "tileScale"},
        {"layouts out of order", [](auto& j) { std::swap(j["boardLayouts"][0], j["boardLayouts"][1]); },
         "layout"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new copy for every case, so each file has exactly one fault and the error can be tied
        // to it.
        auto j = good;
        c.spoil(j);
        TempFile f(j.dump());
        std::string error;
        EXPECT_FALSE(loadBoardSceneData(f.path.string(), error));
        EXPECT_NE(error.find(f.path.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
    {
        TempFile f("{ not json");
        std::string error;
        EXPECT_FALSE(loadBoardSceneData(f.path.string(), error));
        EXPECT_NE(error.find(f.path.string()), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(loadBoardSceneData("/nonexistent/board.json", error));
    EXPECT_NE(error.find("/nonexistent/board.json"), std::string::npos);
}

TEST(BoardSceneData, TheAssetDirectoryCanBeMovedAtRunTime) {
    const char* old = std::getenv("TWINLINE_ASSET_DIR");
    // Copied because setenv() may invalidate the text getenv() pointed to. `old` is used
    // afterwards only to tell an unset variable from a set one.
    const std::string saved = old ? old : "";
    ::setenv("TWINLINE_ASSET_DIR", "/tmp/elsewhere", 1);
    EXPECT_EQ(boardSceneDataPath(), "/tmp/elsewhere/scenes/board.json");
    if (old)
        ::setenv("TWINLINE_ASSET_DIR", saved.c_str(), 1);
    else
        ::unsetenv("TWINLINE_ASSET_DIR");
    EXPECT_TRUE(loadBoardSceneData());
}

TEST(BoardSceneData, TheSharedCopyIsParsedOncePerSourceAndAMissingFileGivesNone) {
    const BoardSceneData* first = sharedBoardSceneData();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(sharedBoardSceneData(), first) << "the same parsed copy for every level";
    EXPECT_EQ(first->layouts[0]._rows, realData().layouts[0]._rows);

    AssetSource* wired = Services::assets;
    FileAssetSource elsewhere("/nonexistent/assets");
    Services::assets = &elsewhere;
    // Only EXPECT is used while the source is swapped: it does not leave the test, so the pointer
    // is put back before `elsewhere` is destroyed.
    EXPECT_EQ(sharedBoardSceneData(), nullptr);
    EXPECT_FALSE(loadBoardSceneData());
    Services::assets = wired;
    // The failed lookup must not have dropped the earlier copy: the same address comes back, not
    // just equal data.
    EXPECT_EQ(sharedBoardSceneData(), first);
}

}  // namespace
}  // namespace tw
