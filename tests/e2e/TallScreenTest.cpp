// Screens taller than wide: the whole board stays on screen and every tile can be tapped.
#include "MainLevelFixture.h"

namespace tw {
namespace {

using nlohmann::json;

TEST_F(MainLevelFixture, EveryTileIsOnScreenOnTallScreens) {
    const std::pair<int, int> sizes[] = {{540, 1200}, {1080, 2400}, {1280, 720}};
    for (auto [w, h] : sizes) {
        startMain(0, 1, 1, w, h);
        const json cells = state()["board"]["picInfos"];
        int tiles = 0;
        for (size_t r = 0; r < cells.size(); ++r)
            for (size_t c = 0; c < cells[r].size(); ++c) {
                // A tap may complete a pair with the tile selected before it: skip what went.
                if (cells[r][c].get<int>() == 0 || board()._picInfos(int(r), int(c)) == 0) continue;
                ++tiles;
                json a = send({{"cmd", "tapCell"}, {"row", r}, {"col", c}});
                ASSERT_EQ(a["ok"], true) << w << "x" << h << " " << r << "," << c << ": " << a;
                EXPECT_GE(a["x"].get<double>(), 0);
                EXPECT_LT(a["x"].get<double>(), w);
                EXPECT_GE(a["y"].get<double>(), 0);
                EXPECT_LT(a["y"].get<double>(), h);
            }
        EXPECT_GT(tiles, 70) << w << "x" << h;
    }
}

TEST_F(TitleFixture, SettingsNameTheLanguageInUse) {
    const std::pair<const char*, const char*> cases[] = {
        {"vi", "Tiếng Việt"}, {"kr", "한국어"}, {"fr", "Français"}, {"en", "English"}};
    for (auto [code, name] : cases) {
        json a = send({{"cmd", "start"}, {"dataDir", dataDir.string()}, {"scene", "Title"}, {"lang", code}});
        ASSERT_EQ(a["ok"], true) << a;
        advance(1);
        click("settingButton");
        EXPECT_EQ(text("txtLang"), name) << code;
    }
}

}  // namespace
}  // namespace tw
