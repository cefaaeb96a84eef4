// The weekly panels on answers the real server cannot give (more than 20 rows, names with
// markup, avatar addresses, broken text), fed to the panels the way the account client does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "WeeklyFixture.h"
#include "account/AvatarLoader.h"
#include "battle/MyCupsPanel.h"
#include "state/Config.h"

namespace tw {
namespace {

struct WeeklyPanels : WeeklyFixture {
    void SetUp() override {
        WeeklyFixture::SetUp();
        startProbe();
        show("weekcupPanel");
    }
    void loginAs(const std::string& userId) {
        AccountManager::isLogined(true);
        am()._user.user_id = userId;
    }
};

TEST_F(WeeklyPanels, AtMostTwentyRowsFillAndTheRestKeepTheScenesLook) {
    struct Case {
        int rows, shown;
    } cases[] = {{35, 20}, {3, 3}, {0, 0}};
    for (auto c : cases) {
        SCOPED_TRACE(c.rows);
        storeSet("weeklycup_string", "");  // else the young stored list shows first
        revisit();
        show("weekcupPanel");
        weekly().onListReady(weeklyAnswer(7, c.rows));
        advance(1);
        EXPECT_FALSE(visible("weeklyLoading"));
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(rowShown("weeklyRow", i), i < c.shown) << i;
            if (i >= c.shown) continue;
            EXPECT_EQ(rowText("weeklyRow", i, "Rank"), std::to_string(i + 1));
            EXPECT_EQ(rowText("weeklyRow", i, "Name"), "player" + std::to_string(i + 1));
            EXPECT_EQ(rowText("weeklyRow", i, "Cups"), std::to_string(500 - 10 * i));
        }
        EXPECT_EQ(node("weeklyRow20"), nullptr) << "the panel holds 20 rows";
    }
}

TEST_F(WeeklyPanels, RankTextAndNoRankNotice) {
    struct Case {
        int rank;
        const char* lang;
        std::string text;
        bool notice;
    } cases[] = {
        {0, "en", "No rank", true},
        {7, "en", "Your rank: 7", false},
        {0, "fr", "", true},
        {12, "kr", "", false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rank) + c.lang);
        startProbe("none", 1280, 720, c.lang);
        show("weekcupPanel");
        weekly().onListReady(weeklyAnswer(c.rank, 3));
        const std::string want =
            c.rank == 0 ? send({{"cmd", "text"}, {"key", "no_rank_round"}})["text"].get<std::string>()
                        : send({{"cmd", "text"}, {"key", "your_rank_2dot"}})["text"].get<std::string>() +
                              std::to_string(c.rank);
        if (!c.text.empty()) {
            EXPECT_EQ(want, c.text);
        }
        EXPECT_EQ(text("weeklyMyRank"), want);
        EXPECT_EQ(visible("weeklyNoRankNotice"), c.notice);
        EXPECT_EQ(text("weeklyMyCups"), "77");
        EXPECT_EQ(WeeklyCupsUI::_min_top_cups(), 310);
    }
}

TEST_F(WeeklyPanels, TheOwnRowIsMarkedAndTheFirstThreeTakeTheTopColour) {
    loginAs("u5");
    weekly().onListReady(weeklyAnswer(5, 8));
    const Color scene = parseColor("#3E2723FF").value();
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(nameColor("weeklyRow", i), i < 3 ? row("weeklyRow", i).topColor : scene);
        EXPECT_EQ(rowText("weeklyRow", i, "Name"),
                  "player" + std::to_string(i + 1) + (i == 4 ? " (You)" : ""));
    }
    EXPECT_NE(node("weeklyRow4Name")->text().find(RankRecordUI::kYouMark), std::string::npos)
        << "the mark is green markup";
    // A row filled again for someone else loses the mark and the colour it no longer earns.
    row("weeklyRow", 1).setInfo(9, "2", "other", 3, "u9");
    EXPECT_EQ(rowText("weeklyRow", 1, "Name"), "other");
    EXPECT_EQ(nameColor("weeklyRow", 1), scene);
    // Logged out, nobody is "you", not even a row without an id.
    AccountManager::isLogined(false);
    row("weeklyRow", 2).setInfo(4, "2", "nobody", 3, "");
    EXPECT_EQ(rowText("weeklyRow", 2, "Name"), "nobody");
}

TEST_F(WeeklyPanels, NamesWithMarkupDrawAsTheyStand) {
    loginAs("u2");
    nlohmann::json answer = nlohmann::json::parse(weeklyAnswer(2, 3));
    const std::string red = "<color=#FF0000FF>Mallory</color>", tail = "Eve<";
    answer["data"]["rows"][0]["username"] = red;
    answer["data"]["rows"][1]["username"] = tail;
    answer["data"]["rows"][2]["username"] = "</color>x<color=#00FF00>";
    weekly().onListReady(answer.dump());
    EXPECT_EQ(rowText("weeklyRow", 0, "Name"), red);
    EXPECT_EQ(rowText("weeklyRow", 1, "Name"), tail + " (You)");
    EXPECT_EQ(rowText("weeklyRow", 2, "Name"), "</color>x<color=#00FF00>");
    // Drawn in one colour each: the name's own tags colour nothing.
    const auto spans = parseRichText(node("weeklyRow0Name")->text(), Color::black());
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].text, red);
}

TEST_F(WeeklyPanels, AvatarsShowBuiltInPicturesAndNeverFetchAnAddress) {
    nlohmann::json answer = nlohmann::json::parse(weeklyAnswer(0, 4));
    answer["data"]["rows"][0]["avatar_url"] = "7";
    answer["data"]["rows"][1]["avatar_url"] = "https://tracker.example/p.png";
    answer["data"]["rows"][2]["avatar_url"] = "0";
    answer["data"]["rows"][3]["avatar_url"] = "../x";
    weekly().onListReady(answer.dump());
    advance(1);  // the rows start: their avatars load
    const char* want[] = {"avatar/7", "avatar/0", "avatar/0", "avatar/0"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        AvatarLoader* a = row("weeklyRow", i).avatar;
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->downloadsStarted(), 0);
        EXPECT_FALSE(a->_isGameOwner);
        EXPECT_EQ(a->avatarImg->sprite(), want[i]);
    }
    EXPECT_EQ(row("weeklyRow", 1)._my_avatar_url, "https://tracker.example/p.png");
}

TEST_F(WeeklyPanels, TextThatIsNoListIsIgnored) {
    for (const char* bad : {"", "not json", "[1,2]", "{\"errorcode\":1}", "{\"data\":\"x\"}"}) {
        SCOPED_TRACE(bad);
        weekly().onListReady(bad);
        EXPECT_TRUE(visible("weeklyLoading"));
        EXPECT_EQ(WeeklyCupsUI::_dataString(), "");
        EXPECT_EQ(WeeklyCupsUI::_lastupdate(), 0);
    }
    // Odd fields read as nothing rather than stopping the list.
    weekly().onListReady(R"({"data":{"me":[],"rows":[{"rank":"3","username":5},17]}})");
    EXPECT_FALSE(visible("weeklyLoading"));
    EXPECT_EQ(text("weeklyMyRank"), "No rank");
    EXPECT_EQ(rowText("weeklyRow", 0, "Rank"), "3");
    EXPECT_EQ(rowText("weeklyRow", 0, "Name"), "5");
    EXPECT_FALSE(rowShown("weeklyRow", 1)) << "an entry that is no player fills nothing";
}

TEST_F(WeeklyPanels, TheLegendaryAndPreviousListsShowTheStoredWeeklyResult) {
    struct Case {
        const char* panel;
        const char* prefix;
        bool legends;
    } cases[] = {{"legendaryPanel", "legendRow", true}, {"previousTopCupsPanel", "previousRow", false}};
    nlohmann::json entries = nlohmann::json::array();
    for (int i = 0; i < 5; ++i)
        entries.push_back({{"rank", i + 1},
                           {"avatar_url", "3"},
                           {"username", "champ<" + std::to_string(i)},
                           {"weekly_cups", 300 - i},
                           {"user_id", "c" + std::to_string(i)}});
    for (auto& c : cases) {
        SCOPED_TRACE(c.panel);
        // Nothing stored, or the list missing: the rows stay as the scene has them.
        for (const std::string& stored :
             {std::string(), std::string(R"({"errorcode":1,"data":{"weekly_cups_id":"2027-W01"}})")}) {
            AccountManager::lastWeeklyCupsInfo(stored);
            revisit();
            show(c.panel);
            for (int i = 0; i < 20; ++i) EXPECT_FALSE(rowShown(c.prefix, i)) << i;
            // The previous week's panel says there is no list yet instead of showing a blank card.
            if (!c.legends) {
                EXPECT_TRUE(node("previousEmptyTxt")->isVisible());
            }
        }
        nlohmann::json data = {
            {"weekly_cups_id", "2027-W01"}, {"legends", entries}, {"weekly_ranks", entries}};
        AccountManager::lastWeeklyCupsInfo(nlohmann::json{{"errorcode", 1}, {"data", data}}.dump());
        loginAs("c3");
        revisit();
        show(c.panel);
        if (!c.legends) {
            EXPECT_FALSE(node("previousEmptyTxt")->isVisible());
        }
        for (int i = 0; i < 20; ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(rowShown(c.prefix, i), i < 5);
            if (i >= 5) continue;
            EXPECT_EQ(rowText(c.prefix, i, "Rank"), c.legends ? "#1" : std::to_string(i + 1));
            EXPECT_EQ(rowText(c.prefix, i, "Name"), "champ<" + std::to_string(i) + (i == 3 ? " (You)" : ""));
            EXPECT_EQ(rowText(c.prefix, i, "Cups"), std::to_string(300 - i));
            const bool top = c.legends || i < 3;
            EXPECT_EQ(nameColor(c.prefix, i) == row(c.prefix, i).topColor, top);
        }
    }
}

TEST_F(WeeklyPanels, OwnAwardsCountByBandOncePerVisit) {
    for (int rank : {1, 0, 3, 2, 15, 51, 400}) Config::addWeeklyCupsAward(rank);
    revisit();
    show("mycupsPanel");
    const char* want[] = {"2", "2", "0", "1", "0", "2"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(text("myCupsBand" + std::to_string(i)), want[i]) << i;
    // The same content for the rest of the visit; a new visit counts again.
    Config::addWeeklyCupsAward(7);
    click("mycupsCardClose");
    show("mycupsPanel");
    EXPECT_EQ(text("myCupsBand2"), "0");
    revisit();
    show("mycupsPanel");
    EXPECT_EQ(text("myCupsBand2"), "1");
}

TEST_F(WeeklyPanels, EachPanelClosesWithTheTouchSound) {
    const std::pair<const char*, const char*> panels[] = {{"weekcupPanel", "weekcupCardClose"},
                                                          {"legendaryPanel", "legendCardClose"},
                                                          {"previousTopCupsPanel", "previousCardClose"},
                                                          {"mycupsPanel", "mycupsCardClose"}};
    for (auto [panel, button] : panels) {
        SCOPED_TRACE(panel);
        show(panel);
        sounds();
        click(button);
        EXPECT_FALSE(visible(panel));
        EXPECT_TRUE(contains(sounds(), "touch"));
    }
}

bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST_F(WeeklyPanels, RowsFitWideAndTallScreens) {
    struct Panel {
        const char* panel;
        const char* card;
        const char* prefix;
        std::vector<const char*> parts;
    } const panels[] = {
        {"weekcupPanel",
         "weekcupCard",
         "weeklyRow",
         {"weekcupCardTitle", "weeklyMyRank", "weeklyMyCups", "weeklyNoRankNotice", "weeklyUpdateNote"}},
        {"legendaryPanel", "legendCard", "legendRow", {"legendCardTitle", "legendDetail"}},
        {"previousTopCupsPanel", "previousCard", "previousRow", {"previousCardTitle"}},
        {"mycupsPanel", "mycupsCard", "myCupsBandRow", {"mycupsCardTitle", "mycupsInformation"}},
    };
    nlohmann::json entries = nlohmann::json::parse(weeklyAnswer(0, 20, 500, "a_rather_long_player_name_"));
    AccountManager::lastWeeklyCupsInfo(nlohmann::json{
        {"data", {{"legends", entries["data"]["rows"]}, {"weekly_ranks", entries["data"]["rows"]}}}}
                                           .dump());
    struct Screen {
        const char* lang;
        int w, h;
    } const screens[] = {{"en", 1280, 720}, {"en", 2400, 1080}, {"en", 1024, 768},
                         {"en", 720, 1280}, {"en", 540, 1200},  {"fr", 1280, 720},
                         {"vi", 720, 1280}, {"kr", 1280, 720},  {"es", 540, 1200}};
    for (auto [lang, w, h] : screens) {
        const std::string size = std::string(lang) + "_" + std::to_string(w) + "x" + std::to_string(h);
        startProbe("none", w, h, lang);
        show("weekcupPanel");
        weekly().onListReady(entries.dump());
        for (auto& p : panels) {
            SCOPED_TRACE(size + " " + p.panel);
            show(p.panel);
            const int rows = std::string(p.panel) == "mycupsPanel" ? 6 : 20;
            std::vector<Rect> rects;
            for (int i = 0; i < rows; ++i) {
                ASSERT_TRUE(rowShown(p.prefix, i)) << i;
                rects.push_back(node(p.prefix + std::to_string(i))->screenRect());
            }
            for (const char* n : p.parts) rects.push_back(node(n)->screenRect());
            const Rect card = node(p.card)->screenRect();
            EXPECT_TRUE(card.x >= 0 && card.y >= 0 && card.x + card.w <= w && card.y + card.h <= h);
            for (size_t i = 0; i < rects.size(); ++i) {
                const Rect& r = rects[i];
                EXPECT_TRUE(r.x >= card.x && r.y >= card.y && r.x + r.w <= card.x + card.w &&
                            r.y + r.h <= card.y + card.h)
                    << i;
                for (size_t j = 0; j < i; ++j) EXPECT_FALSE(overlap(r, rects[j])) << i << " " << j;
            }
            if (h > w) {
                EXPECT_GT(rects[0].w, 0.7f * w) << "tall screens: one column across the card";
            }
            // Pictures for a look, with TWINLINE_KEEP_TEST_FILES=1 (drawing them all is slow under ASan).
            if (std::getenv("TWINLINE_KEEP_TEST_FILES")) {
                const auto shot = dataDir / (std::string(p.panel) + "_" + size + ".png");
                ASSERT_EQ(send({{"cmd", "screenshot"}, {"path", shot.string()}})["ok"], true);
            }
            node(p.panel)->setActive(false);
        }
    }
}

}  // namespace
}  // namespace tw
