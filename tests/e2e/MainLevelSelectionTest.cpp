// Tile selection, the connection line and the effects in the real play scene, through the
// driver's pointer path, on a fixture board.
#include <cstdlib>
#include <optional>

#include "MainLevelFixture.h"
#include "board/PicItemObject.h"

namespace tw {
namespace {

using nlohmann::json;

// Kind 1: a straight pair in row 1. Kind 3: a two-corner pair around the 4 at (3, 4).
// Kinds 5, 6: single tiles of different kinds. Kind 7: a spare pair so the board never empties.
// Kinds 8, 9: the block "8 9 / 9 8" whose equal tiles cannot be joined.
json selectionBoard() {
    json rows = json::array();
    // Ten rows of sixteen columns, 0 meaning no tile. The first index is the x and the second the
    // y of picAt(x, y). The tiles below keep to rows 1 to 8 and columns 1 to 14, so the outer ring
    // stays open for lines.
    for (int x = 0; x < 10; ++x) rows.push_back(json(std::vector<int>(16, 0)));
    rows[1][1] = 1, rows[1][2] = 1;
    // The 4 blocks the direct way, so the line must leave the row: (3, 3), (2, 3), (2, 5), (3, 5),
    // or the same through row 4. That gives three segments.
    rows[3][3] = 3, rows[3][4] = 4, rows[3][5] = 3;
    rows[5][8] = 5, rows[6][9] = 6;
    // Row 8 is empty between these two, so they can be joined at once. Matching kind 1 or kind 3
    // therefore still leaves a move and does not set off a reshuffle.
    rows[8][1] = 7, rows[8][14] = 7;
    // The 8s at (6, 11) and (7, 12) touch only at a corner. A path of three segments that leaves
    // the first upwards or to the left still has to enter the second through a 9, and the 9s are
    // shut off by the 8s in the same way.
    rows[6][11] = 8, rows[6][12] = 9, rows[7][11] = 9, rows[7][12] = 8;
    return rows;
}

// Each test starts from the same known grid, put over the dealt one, so the cell numbers in the
// tests hold whatever the deal was.
struct MainSelection : MainLevelFixture {
    void SetUp() override {
        MainLevelFixture::SetUp();
        startMain(0, 1, 1);
        json a = send({{"cmd", "setBoard"}, {"picInfos", selectionBoard()}});
        ASSERT_EQ(a["ok"], true) << a;
        // Reading the sounds also empties the list, so a test sees only what its own taps cause.
        sounds();
    }
    // Needs a cell that held a tile when the board was set, because picAt gives null for the
    // others. A matched tile can still be asked for: it is hidden, not removed.
    Node* tile(int x, int y) { return dynamic_cast<PicItemObject*>(board().picAt(x, y)->look())->node(); }
    std::string look(int x, int y) { return tile(x, y)->currentState(); }
    // One flag per segment, in path order: a straight match lights only the first, a two-corner
    // match all three.
    std::vector<bool> linesShown() {
        std::vector<bool> out;
        for (auto& l : board()._lineRenders)
            out.push_back(dynamic_cast<LineObject*>(l.get())->node()->isVisible());
        return out;
    }
    int effects() {
        int n = 0;
        // Each live node with the effect's name adds one. Nodes already marked destroyed are left
        // out.
        engine().scene().forEach(
            [&](Node& node) { n += node.name() == "HiddenEffect" && !node.isDestroyed(); });
        return n;
    }
};

TEST_F(MainSelection, SetBoardReplacesTheGridAndTheTiles) {
    json b = state()["board"];
    EXPECT_EQ(b["picInfos"], selectionBoard());
    EXPECT_EQ(b["availableMatch"].size(), 2u) << "the any-move search ran";
    EXPECT_TRUE(tile(1, 1)->isVisible());
    EXPECT_EQ(tile(1, 1)->child("pic")->sprite(), "pics/animal2/1");
    EXPECT_EQ(board().picAt(2, 2), nullptr) << "empty cells have no tile";
    // A one-cell grid holding a string where a kind number belongs.
    json bad = send({{"cmd", "setBoard"}, {"picInfos", json::array({json::array({"x"})})}});
    EXPECT_EQ(bad["ok"], false);
    EXPECT_EQ(state()["board"]["picInfos"], selectionBoard()) << "a refused fixture changes nothing";
}

TEST_F(MainSelection, FirstTapSelectsAndTappingItAgainKeepsIt) {
    EXPECT_EQ(look(1, 1), "PicIdle");
    tapCell(1, 1);
    EXPECT_EQ(look(1, 1), "PicSelected");
    // This read clears the list, so the next one covers the second tap alone.
    EXPECT_EQ(sounds(), json::array({"touch"}));
    tapCell(1, 1);
    EXPECT_EQ(look(1, 1), "PicSelected");
    EXPECT_EQ(sounds(), json::array()) << "no sound after the first";
}

TEST_F(MainSelection, AMissReturnsTheFirstTileToIdle) {
    struct Miss {
        const char* name;
        int ax, ay, bx, by;
    };
    // Both ways to miss go through the same checks. The second round relies on the first leaving
    // no tile selected and no sound unread.
    for (const Miss& m : {Miss{"other kind", 5, 8, 6, 9}, Miss{"equal, not joinable", 6, 11, 7, 12}}) {
        SCOPED_TRACE(m.name);
        tapCell(m.ax, m.ay);
        tapCell(m.bx, m.by);
        // Both flash as a miss first, then rest.
        EXPECT_EQ(look(m.ax, m.ay), "PicWrong");
        EXPECT_EQ(look(m.bx, m.by), "PicWrong");
        advanceSeconds(0.4);
        EXPECT_EQ(look(m.ax, m.ay), "PicIdle");
        EXPECT_EQ(look(m.bx, m.by), "PicIdle") << "the second tile is not selected";
        EXPECT_EQ(sounds(), json::array({"touch", "clickOut"}));
        EXPECT_EQ(board()._previousPic, nullptr);
    }
}

TEST_F(MainSelection, TapsOnEmptySpaceChangeNothing) {
    tapCell(1, 1);
    sounds();
    // Cell (4, 7) is empty in the fixture. Its centre goes from board to world to screen pixels,
    // and the tap is sent as a plain pointer position.
    Vec2 empty =
        engine().camera().worldToScreen({board()._convertXYtoPos(4, 7).x, board()._convertXYtoPos(4, 7).y});
    send({{"cmd", "tap"}, {"x", empty.x}, {"y", empty.y}});
    EXPECT_EQ(look(1, 1), "PicSelected");
    EXPECT_EQ(sounds(), json::array());
}

TEST_F(MainSelection, AStraightMatchLightsOneLineForHalfASecond) {
    tapCell(1, 1);
    tapCell(1, 2);
    // One snapshot serves all the checks below, since asking for the state again would return an
    // empty sound list.
    json s = state();
    EXPECT_EQ(s["sounds"], json::array({"touch", "catchedGold"}));
    EXPECT_EQ(s["level"]["scoreCount"], 1);
    EXPECT_EQ(s["board"]["picInfos"][1][1], 0);
    EXPECT_EQ(s["board"]["picInfos"][1][2], 0);
    EXPECT_FALSE(tile(1, 2)->isVisible());
    EXPECT_EQ(linesShown(), (std::vector<bool>{true, false, false}));
    Node* line = dynamic_cast<LineObject*>(board()._lineRenders[0].get())->node();
    WorldPoint a = board()._convertXYtoPos(1, 1), b = board()._convertXYtoPos(1, 2);
    ASSERT_EQ(line->line().points.size(), 2u);
    EXPECT_FLOAT_EQ(line->line().points[0].x, a.x);
    EXPECT_FLOAT_EQ(line->line().points[1].x, b.x);
    EXPECT_FLOAT_EQ(line->line().points[1].y, b.y);
    EXPECT_GE(line->line().width, 4.0f) << "thick enough to see";
    EXPECT_EQ(effects(), 2) << "one effect on each tile";
    // Just past the half second for which the line shows. The effects outlive it.
    advanceSeconds(0.52);
    EXPECT_EQ(linesShown(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(effects(), 2);
    // 0.52 + 2.6 = 3.12 s since the match, just past the effects' 3 s.
    advanceSeconds(2.6);
    EXPECT_EQ(effects(), 0) << "effects are gone 3 s after the match";
}

TEST_F(MainSelection, ATwoCornerMatchLightsAllThreeLines) {
    tapCell(3, 3);
    tapCell(3, 5);
    EXPECT_EQ(linesShown(), (std::vector<bool>{true, true, true}));
    // The three segments join the two cells end to end.
    auto pts = [&](int k) {
        // Returns a copy of the points of segment k, counted from the first tapped tile.
        return dynamic_cast<LineObject*>(board()._lineRenders[k].get())->node()->line().points;
    };
    WorldPoint a = board()._convertXYtoPos(3, 3), b = board()._convertXYtoPos(3, 5);
    EXPECT_FLOAT_EQ(pts(0)[0].x, a.x);
    EXPECT_FLOAT_EQ(pts(0)[0].y, a.y);
    // Each corner is the end of one segment and the start of the next, so a gap or a reversed
    // segment fails here.
    EXPECT_EQ(pts(0)[1], pts(1)[0]);
    EXPECT_EQ(pts(1)[1], pts(2)[0]);
    EXPECT_FLOAT_EQ(pts(2)[1].x, b.x);
    EXPECT_FLOAT_EQ(pts(2)[1].y, b.y);
    advanceSeconds(0.52);
    EXPECT_EQ(linesShown(), (std::vector<bool>{false, false, false}));
}

TEST_F(MainSelection, AMatchLeavingNoMoveReshufflesAtOnceAndStillScores) {
    // The straight pair of kind 1 and the block "8 9 / 9 8", in which nothing can be joined.
    json rows = json::array();
    for (int x = 0; x < 10; ++x) rows.push_back(json(std::vector<int>(16, 0)));
    rows[1][1] = 1, rows[1][2] = 1;
    rows[6][11] = 8, rows[6][12] = 9, rows[7][11] = 9, rows[7][12] = 8;
    ASSERT_EQ(send({{"cmd", "setBoard"}, {"picInfos", rows}})["ok"], true);
    sounds();
    tapCell(1, 1);
    tapCell(1, 2);
    json s = state();
    // The third sound comes with the reshuffle; a match that leaves a move ends with catchedGold.
    EXPECT_EQ(s["sounds"], json::array({"touch", "catchedGold", "collectDiamond"}));
    EXPECT_EQ(s["level"]["scoreCount"], 1);
    EXPECT_FALSE(s["level"]["isPausingGame"].get<bool>()) << "the level goes on";
    ASSERT_EQ(s["board"]["availableMatch"].size(), 2u);
    int eights = 0;
    // The same four cells must stay filled, with pictures that follow the new kinds. An order such
    // as "8 8 / 9 9" would pass.
    for (auto [x, y] : {std::pair{6, 11}, {6, 12}, {7, 11}, {7, 12}}) {
        const int kind = s["board"]["picInfos"][x][y];
        eights += kind == 8;
        EXPECT_TRUE(tile(x, y)->isVisible());
        EXPECT_EQ(tile(x, y)->child("pic")->sprite(), "pics/animal2/" + std::to_string(kind));
    }
    EXPECT_EQ(eights, 2) << "only the kinds moved";
    EXPECT_TRUE(tapAvailablePair()) << "the reshuffled board has a move";
    // The first pair's point survives the reshuffle and the second adds to it.
    EXPECT_EQ(state()["level"]["scoreCount"], 2);
}

TEST_F(MainSelection, SoundOffSilencesTheBoardButItStillPlays) {
    storeSet("sound_on", "off");
    // The scene is built again after the setting is stored. That discards the fixture board, so it
    // is set once more below, after the two frames for level set-up and dealing.
    ASSERT_EQ(send({{"cmd", "load"}, {"scene", "Main"}})["ok"], true);
    advance(2);
    ASSERT_EQ(send({{"cmd", "setBoard"}, {"picInfos", selectionBoard()}})["ok"], true);
    sounds();
    tapCell(1, 1);
    tapCell(1, 2);
    json s = state();
    EXPECT_EQ(s["level"]["scoreCount"], 1);
    // Only the two board sounds are counted, so others in the list do not matter.
    EXPECT_EQ(countOf(s["sounds"], "touch") + countOf(s["sounds"], "catchedGold"), 0);
}

// A phone takes a tap when the finger lifts, a desktop when the button goes down; either way
// one press selects once.
TEST_F(MainSelection, PhonesSelectWhenTheFingerLiftsDesktopsWhenTheButtonGoesDown) {
    struct Platform {
        const char* name;
        bool selectsOnDown;
    };
    // Puts the variable back however the test ends.
    struct SavedEnv {
        // Stays empty when the variable was not set, which lets the destructor tell "unset it"
        // from "restore an empty value".
        std::optional<std::string> value;
        SavedEnv() {
            if (const char* v = std::getenv("TWINLINE_PLATFORM")) value = v;
        }
        ~SavedEnv() {
            if (value)
                ::setenv("TWINLINE_PLATFORM", value->c_str(), 1);
            else
                ::unsetenv("TWINLINE_PLATFORM");
        }
    } savedEnv;
    for (const Platform& p :
         {Platform{"desktop", true}, Platform{"android", false}, Platform{"ios", false}}) {
        SCOPED_TRACE(p.name);
        ::setenv("TWINLINE_PLATFORM", p.name, 1);
        startMain(0, 1, 1);  // the device reads the platform when the run starts
        ASSERT_EQ(send({{"cmd", "setBoard"}, {"picInfos", selectionBoard()}})["ok"], true);
        sounds();
        const WorldPoint w = board()._convertXYtoPos(1, 1);
        const Vec2 px = engine().camera().worldToScreen({w.x, w.y});
        // Press and release are sent separately, with a frame after each, so the look can be
        // checked while the finger is still down.
        engine().input().pointerDown(px);
        advance(1);
        EXPECT_EQ(look(1, 1), p.selectsOnDown ? "PicSelected" : "PicIdle") << "after the press";
        engine().input().pointerUp(px);
        advance(1);
        EXPECT_EQ(look(1, 1), "PicSelected") << "after the release";
        // Read once after both frames, so it covers the sounds of the press and the release
        // together.
        EXPECT_EQ(sounds(), json::array({"touch"}));
    }
}

}  // namespace
}  // namespace tw
