// Liner in the headless game loop: point 0 taken from the start object once, point 1 following
// the end object every frame, and no redraw while nothing moves.
#include "board/Liner.h"
#include "e2e/DriverFixture.h"
#include "engine/Engine.h"

namespace tw {
namespace {

TEST_F(DriverFixture, LinerJoinsItsTwoObjects) {
    nlohmann::json a = send({{"cmd", "start"},
                             {"dataDir", dataDir.string()},
                             {"sceneDir", std::string(TWINLINE_SOURCE_DIR) + "/tests/e2e/liner_scenes"},
                             {"scene", "Liner"}});
    ASSERT_EQ(a["ok"], true) << a;
    send({{"cmd", "advance"}, {"frames", 1}});
    Engine& e = session->host().engine();
    Node* line = e.scene().find("link");
    Node* from = e.scene().find("from");
    Node* to = e.scene().find("to");
    ASSERT_TRUE(line && from && to);
    ASSERT_EQ(line->line().points.size(), 2u);
    EXPECT_EQ(line->line().points[0], (Vec2{-100, 50}));
    EXPECT_EQ(line->line().points[1], (Vec2{200, -80}));

    to->setPosition({30, 40});
    from->setPosition({0, 0});
    send({{"cmd", "advance"}, {"frames", 1}});
    EXPECT_EQ(line->line().points[1], (Vec2{30, 40})) << "the end follows every frame";
    EXPECT_EQ(line->line().points[0], (Vec2{-100, 50})) << "the start is set once";

    e.render();
    uint64_t draws = e.drawCount();
    send({{"cmd", "advance"}, {"frames", 5}});
    EXPECT_FALSE(e.dirty()) << "a still line does not redraw";
    EXPECT_EQ(e.drawCount(), draws);
}

}  // namespace
}  // namespace tw
