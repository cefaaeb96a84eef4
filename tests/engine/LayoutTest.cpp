#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "EngineFixture.h"
#include "engine/DrawList.h"

namespace tw {

struct ScreenCase {
    int w, h;
};

class Layout : public EngineFixture, public ::testing::WithParamInterface<ScreenCase> {};

// Anchored controls keep their distance to their corner (in reference pixels times the canvas
// scale) on every screen shape, and stay inside the screen.
TEST_P(Layout, AnchoredControlsFollowTheirCornerOnEveryScreenShape) {
    auto [w, h] = GetParam();
    engine->setScreenSize(w, h);
    load("Basic");
    frames(1);
    // The smaller ratio wins so that the whole 1280 by 720 reference fits. At 1024 by 768 the
    // ratios are 0.8 and about 1.07, so k is 0.8, the 10 px margin is 8 px and btnA is 80 px wide.
    float k = std::min(w / 1280.0f, h / 720.0f);
    Rect a = find("btnA")->screenRect();  // top-right, 10 px in
    EXPECT_NEAR(a.x + a.w, w - 10 * k, 0.5);
    EXPECT_NEAR(a.y, 10 * k, 0.5);
    EXPECT_NEAR(a.w, 100 * k, 0.5);
    Rect off = find("btnOff")->screenRect();  // bottom-left
    EXPECT_NEAR(off.x, 10 * k, 0.5);
    EXPECT_NEAR(off.y + off.h, h - 10 * k, 0.5);
    Rect panel = find("pausePanel")->screenRect();  // fills the screen
    EXPECT_NEAR(panel.w, w, 0.5);
    EXPECT_NEAR(panel.h, h, 0.5);
    Rect close = find("btnClose")->screenRect();  // centred in it
    EXPECT_NEAR(close.center().x, w / 2.0f, 0.5);
    EXPECT_NEAR(close.center().y, h / 2.0f, 0.5);
    // The camera shows a fixed world height; the width follows the aspect.
    EXPECT_NEAR(engine->camera().viewWidth(), 10.0f * w / h, 1e-3);
    Vec2 origin = engine->camera().worldToScreen({0, 0});
    EXPECT_NEAR(origin.x, w / 2.0f, 1e-3);
    EXPECT_NEAR(origin.y, h / 2.0f, 1e-3);
    Vec2 back = engine->camera().screenToWorld(engine->camera().worldToScreen({3.5f, -2.25f}));
    EXPECT_NEAR(back.x, 3.5f, 1e-4);
    EXPECT_NEAR(back.y, -2.25f, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Shapes, Layout,
                         ::testing::Values(ScreenCase{1280, 720}, ScreenCase{1920, 1200},
                                           ScreenCase{1024, 768}, ScreenCase{2400, 1080},
                                           ScreenCase{720, 1280}));

TEST_F(EngineFixture, ScaledUiNodeScalesAroundItsPivotWithItsChildren) {
    load("Basic");
    Node* panel = find("pausePanel");
    panel->setActive(true);
    panel->setScale(0.5f);
    frames(1);
    engine->render();
    Rect p = panel->screenRect();
    EXPECT_NEAR(p.w, 640, 0.5);
    // Half of 1280 is 640, and scaling around the centre leaves (1280 - 640) / 2 = 320 on the
    // left.
    EXPECT_NEAR(p.x, 320, 0.5);
    Rect c = find("btnClose")->screenRect();
    EXPECT_NEAR(c.w, 100, 0.5);
    EXPECT_NEAR(c.center().x, 640, 0.5);
}

TEST_F(EngineFixture, BarWidthScalesFromItsLeftEdge) {
    load("Basic");
    Node* bar = engine->scene().createNode("bar", NodeKind::Bar, find("hud"));
    // Pivot x 0 fixes the left edge; with a centred pivot, going from 228 to 57 would move it by
    // 85.5 px to the right.
    bar->placement().pivot = {0, 0.5f};
    bar->setSize({228, 20});
    frames(1);
    engine->render();
    float left = bar->screenRect().x;
    bar->setWidth(228 * 0.25f);
    engine->render();
    EXPECT_NEAR(bar->screenRect().x, left, 1e-3);
    EXPECT_NEAR(bar->screenRect().w, 57, 1e-3);
}

}  // namespace tw

namespace tw {

// A tall block's "scale" zooms the object and all in it about its pivot, text included, only
// while the canvas is taller than wide; turning the screen back undoes it.
TEST_F(EngineFixture, TallScaleZoomsAPanelOnlyOnTallScreens) {
    struct Case {
        int w, h;
        float zoom;
    };
    load("TallZoom");
    for (Case c : {Case{1280, 720, 1}, Case{720, 1280, 1.5f}, Case{1280, 720, 1}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        engine->setScreenSize(c.w, c.h);
        frames(1);
        const float k = std::min(c.w / 1280.0f, c.h / 720.0f) * c.zoom;
        const Rect card = find("card")->screenRect();
        EXPECT_NEAR(card.w, 400 * k, 0.5);
        EXPECT_NEAR(card.center().x, c.w / 2.0f, 0.5);
        EXPECT_NEAR(card.center().y, c.h / 2.0f, 0.5);
        const Rect caption = find("caption")->screenRect();
        EXPECT_NEAR(caption.x, card.x + 10 * k, 0.5);
        EXPECT_NEAR(caption.w, 100 * k, 0.5);
        DrawList list;
        engine->buildDrawList(list);
        bool text = false;
        for (const DrawCmd& cmd : list.cmds)
            if (cmd.type == DrawCmd::Type::Text) {
                text = true;
                EXPECT_NEAR(cmd.fontPx, 20 * k, 0.01);
            }
        EXPECT_TRUE(text);
    }
}

}  // namespace tw
