// Every view that shows a player's name holds the longest name the rules allow (32 characters)
// inside its box, cut with an ellipsis where it must; typed text scrolls inside its input.
#include <gtest/gtest.h>

#include "TitleFixture.h"
#include "engine/DrawList.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "platform/resources/ResourceLibrary.h"
#include "platform/sdl/SdlRenderer.h"

namespace tw {
namespace {

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

struct NameFit : TitleFixture {
    std::unique_ptr<SdlRenderer> renderer;
    ResourceLibrary library{TWINLINE_ASSET_DIR};

    void SetUp() override {
        TitleFixture::SetUp();
        std::string error;
        renderer = SdlRenderer::offscreen(1280, 720, library, error);
        ASSERT_TRUE(renderer) << error;
    }
    void TearDown() override {
        renderer.reset();
        TitleFixture::TearDown();
    }
    // The text command the scene draws for the node, after showing it and its ancestors.
    std::optional<DrawCmd> drawnText(Node& n) {
        // Twice: a panel shown for the first time may pick its own box (the account panel does).
        for (int i = 0; i < 2; ++i)
            for (Node* p = &n; p; p = p->parent()) p->setActive(true);
        Engine& e = session->host().engine();
        DrawList list;
        e.buildDrawList(list);
        for (const DrawCmd& c : list.cmds)
            if (c.nodeId == n.id() && c.type == DrawCmd::Type::Text) return c;
        return std::nullopt;
    }
};

TEST_F(NameFit, TheLongestNameStaysInsideEveryBoxThatShowsIt) {
    const struct {
        const char* scene;
        const char* label;
    } views[] = {
        {"Title", "profileUsernameTxt"},      // the profile
        {"Title", "usernameTxt"},             // the account box
        {"Main", "battleMyName"},             // the battle score panel
        {"Main", "battleOpponentName"},
        {"Main", "battleStartMyName"},        // the start card
        {"Main", "battleStartOpponentName"},
        {"Main", "battleEndMyName"},          // the result panel
        {"Main", "battleEndOpponentName"},
        {"Battle", "battleBox0Name"},         // the lobby's rows
        {"Battle", "weeklyRow0Name"},         // the rankings
        {"Battle", "legendRow0Name"},
        {"Battle", "previousRow0Name"},
    };
    // Wide letters in each script the fonts cover; 32 characters is the most a name may have.
    const std::string names[] = {repeat("W", 32), repeat("\xED\x9B\x8C", 32), repeat("M\xC3\x89", 16)};
    std::string loaded;
    for (const auto& v : views) {
        if (loaded != v.scene) {
            if (loaded.empty())
                startTitle(1280, 720, 7, v.scene);
            else
                ASSERT_EQ(send({{"cmd", "load"}, {"scene", v.scene}})["ok"], true);
            advance(1);
            loaded = v.scene;
        }
        for (const std::string& name : names) {
            SCOPED_TRACE(std::string(v.label) + " " + name);
            Node* n = node(v.label);
            ASSERT_TRUE(n);
            n->setPlainText(name);
            auto cmd = drawnText(*n);
            ASSERT_TRUE(cmd) << "not drawn";
            auto [w, h] = renderer->textSize(*cmd);
            EXPECT_GT(w, 0);
            EXPECT_LE(w, cmd->rect.w + 1) << "wider than its box";
            EXPECT_LE(h, cmd->rect.h + 1) << "taller than its box";
        }
    }
}

// Where a name sits on one line with other text, the two never meet, whatever the name.
TEST_F(NameFit, TheLongestNameLeavesRoomForItsNeighbours) {
    const struct {
        const char* scene;
        const char* name;
        const char* neighbour;
        const char* neighbourText;
    } pairs[] = {
        {"Title", "profileUsernameTxt", "profileLevelTxt", "Lv.100"},
        {"Main", "battleMyName", "battleMyRubyIcon", nullptr},
        {"Main", "battleOpponentName", "battleOpponentRubyIcon", nullptr},
    };
    // Left and right edges of a text as drawn in its box.
    auto extent = [&](const DrawCmd& c) {
        const float w = float(renderer->textSize(c).first);
        const float x = c.hAlign == HAlign::Left    ? c.rect.x
                        : c.hAlign == HAlign::Right ? c.rect.x + c.rect.w - w
                                                    : c.rect.x + (c.rect.w - w) / 2;
        return std::pair<float, float>{x, x + w};
    };
    std::string loaded;
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.name);
        if (loaded != p.scene) {
            if (loaded.empty())
                startTitle(1280, 720, 7, p.scene);
            else
                ASSERT_EQ(send({{"cmd", "load"}, {"scene", p.scene}})["ok"], true);
            advance(1);
            loaded = p.scene;
        }
        Node* name = node(p.name);
        Node* other = node(p.neighbour);
        ASSERT_TRUE(name && other);
        name->setPlainText(repeat("W", 32));
        if (p.neighbourText) other->setPlainText(p.neighbourText);
        auto a = drawnText(*name);
        auto b = drawnText(*other);
        ASSERT_TRUE(a && b);
        EXPECT_LE(extent(*a).second, extent(*b).first) << "the name runs into its neighbour";
    }
}

TEST_F(NameFit, InputsTakeWhatTheRuleAllowsAndScrollInsideTheirBox) {
    startTitle();
    click("accountButton");
    click("showRegisterBtn");
    const struct {
        const char* input;
        size_t limit;
    } inputs[] = {{"registerUsernameInput", 32}, {"registerPasswordInput", 256}, {"registerEmailInput", 254}};
    for (const auto& in : inputs) {
        SCOPED_TRACE(in.input);
        ASSERT_EQ(send({{"cmd", "type"}, {"name", in.input}, {"text", repeat("W", 300)}})["ok"], true);
        Node* n = node(in.input);
        ASSERT_TRUE(n);
        EXPECT_EQ(n->text().size(), in.limit);
        auto cmd = drawnText(*n);
        ASSERT_TRUE(cmd);
        auto [w, h] = renderer->textSize(*cmd);
        EXPECT_GT(w, 0);
        EXPECT_LE(w, cmd->rect.w + 1) << "typed text runs past the border";
        EXPECT_LE(h, cmd->rect.h + 1);
    }
}

}  // namespace
}  // namespace tw
