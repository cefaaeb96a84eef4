#pragma once
#include <functional>
#include <string>

#include "account/AccountManager.h"
#include "battle/RankRecordUI.h"
#include "battle/WeeklyCupsUI.h"
#include "e2e/TitleFixture.h"

namespace tw {

// The weekly panels of the lobby, from their real panel file, in a small scene of their own.
struct WeeklyFixture : TitleFixture {
    nlohmann::json startProbe(const std::string& server = "none", int w = 1280, int h = 720,
                              const std::string& lang = "en") {
        nlohmann::json a = send({{"cmd", "start"},
                                 {"dataDir", dataDir.string()},
                                 {"sceneDir", std::string(TWINLINE_SOURCE_DIR) + "/tests/battle/scenes"},
                                 {"scene", "WeeklyProbe"},
                                 {"seed", 7},
                                 {"width", w},
                                 {"height", h},
                                 {"lang", lang},
                                 {"server", server},
                                 {"online", true}});
        EXPECT_EQ(a["ok"], true) << a;
        advance(1);
        return a;
    }
    // A new visit of the same run: the panels are built afresh, the store and the client stay.
    void revisit() {
        nlohmann::json a = send({{"cmd", "load"}, {"scene", "WeeklyProbe"}});
        ASSERT_EQ(a["ok"], true) << a;
    }
    void show(const std::string& panel) {
        ASSERT_NE(node(panel), nullptr) << panel;
        node(panel)->setActive(true);
        advance(1);
    }
    AccountManager& am() { return *AccountManager::instance; }
    WeeklyCupsUI& weekly() { return *node("weekcupPanel")->controller<WeeklyCupsUI>(); }
    RankRecordUI& row(const std::string& prefix, int i) {
        return *node(prefix + std::to_string(i))->controller<RankRecordUI>();
    }
    bool rowShown(const std::string& prefix, int i) { return node(prefix + std::to_string(i))->isVisible(); }
    std::string rowText(const std::string& prefix, int i, const char* part) {
        return node(prefix + std::to_string(i) + part)->plainText();
    }
    Color nameColor(const std::string& prefix, int i) { return row(prefix, i).usernameTxt->textLook().color; }
    // Frames of no game time until cond holds; server answers come in real time.
    bool waitFor(const std::function<bool()>& cond) { return waitUntil(cond, 15, false, 5); }
    bool settled() {
        return waitFor([&] { return am().requestsInFlight() == 0 && !am()._isSendingData; });
    }
};

// A weekly list answer of `rows` ranked players, the server's form.
inline std::string weeklyAnswer(int myRank, int rows, int firstCups = 500,
                                const std::string& nameStem = "player") {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < rows; ++i)
        list.push_back({{"rank", i + 1},
                        {"avatar_url", std::to_string(i % 9 + 1)},
                        {"username", nameStem + std::to_string(i + 1)},
                        {"weekly_cups", firstCups - 10 * i},
                        {"user_id", "u" + std::to_string(i + 1)}});
    return nlohmann::json{
        {"errorcode", 1},
        {"message", ""},
        {"data",
         {{"me", {{"rank", myRank}, {"min_top_cups", firstCups - 190}, {"weekly_cups", 77}}},
          {"rows", list},
          {"weekly_cups_id", "2027-W01"}}}}
        .dump();
}

}  // namespace tw
