// The progress carried in user_data: what a device sends, and what it takes from a copy that
// came over the network.
#include <gtest/gtest.h>

#include "account/UserProgress.h"
#include "engine/MemoryStore.h"
#include "engine/Services.h"
#include "state/Config.h"

namespace tw {
namespace {

struct UserProgressTest : ::testing::Test {
    MemoryStore store;
    KeyValueStore* before = nullptr;
    void SetUp() override {
        before = Services::store;
        Services::store = &store;
        Config::resetInMemoryState();
    }
    void TearDown() override {
        Services::store = before;
        Config::resetInMemoryState();
    }
};

TEST_F(UserProgressTest, ADeviceSendsItsLevelsHistoryAndCountersBesideTheRubies) {
    store.setInt("ruby_total", 36);
    store.setInt("mode_2_4_current_level", 9);
    store.setInt("num_of_win", 3);
    store.setString("battle_list_0", R"({"username":"Bot"})");
    store.setString("lang_code", "fr");     // a setting of this device, not progress
    store.setInt("tmp_weekly_cups", 2);     // cups this device has still to send itself
    store.setString("account_token", "t");  // never progress
    nlohmann::json d = progress::collect();
    EXPECT_EQ(d["total_ruby"], 36);
    EXPECT_EQ(d["store"],
              (nlohmann::json{{"mode_2_4_current_level", 9}, {"num_of_win", 3}, {"battle_list_0", R"({"username":"Bot"})"}}));
    EXPECT_EQ(progress::digest(d, 5), progress::digest(progress::collect(), 5));
    EXPECT_NE(progress::digest(d, 5), progress::digest(d, 6)) << "experience is part of the copy";
}

TEST_F(UserProgressTest, TakingACopyChecksEveryValueAndDropsWhatItLacks) {
    store.setInt("mode_0_1_current_level", 4);  // not in the copy: back to its default
    store.setInt("num_of_lose", 2);             // a wrong type in the copy: kept as it was
    store.setString("lang_code", "fr");
    const nlohmann::json copy = {{"total_ruby", 50},
                                 {"store",
                                  {{"mode_1_3_current_level", 6},
                                   {"num_of_lose", "many"},
                                   {"num_of_win", int64_t(1) << 40},
                                   {"battle_list_1", std::string(5000, 'x')},
                                   {"current_collection", "sea"},
                                   {"game_difficulty", 3},
                                   {"account_logined", 1},
                                   {"unknown_key", 1}}}};
    progress::apply(copy);
    EXPECT_EQ(Config::getRuby(), 50);
    EXPECT_FALSE(store.hasKey("mode_0_1_current_level"));
    EXPECT_EQ(store.getInt("mode_1_3_current_level", 0), 6);
    EXPECT_EQ(store.getInt("num_of_lose", 0), 2);
    EXPECT_FALSE(store.hasKey("num_of_win")) << "out of 32 bits";
    EXPECT_FALSE(store.hasKey("battle_list_1")) << "longer than any history entry";
    EXPECT_EQ(Config::getCurrentCollection(), "sea");
    EXPECT_EQ(Config::gameDifficulty, 3) << "the difficulty in memory follows";
    EXPECT_FALSE(store.hasKey("account_logined")) << "only progress keys are taken";
    EXPECT_FALSE(store.hasKey("unknown_key"));
    EXPECT_EQ(store.getString("lang_code", ""), "fr");

    // A copy of the rubies alone, as a server built for them keeps it: only the rubies change.
    store.setInt("mode_0_1_current_level", 4);
    progress::apply({{"total_ruby", 7}});
    EXPECT_EQ(Config::getRuby(), 7);
    EXPECT_EQ(store.getInt("mode_0_1_current_level", 0), 4);
}

TEST_F(UserProgressTest, TheSummaryShowsRubiesPlayerLevelAndTheFurthestLevelOfEachMode) {
    const nlohmann::json copy = {
        {"total_ruby", 36},
        {"store", {{"mode_0_1_current_level", 12}, {"mode_0_4_current_level", 3}, {"mode_2_0_current_level", 5}}}};
    progress::Summary s = progress::summarize(copy, 1523);
    EXPECT_EQ(s.rubies, 36);
    EXPECT_EQ(s.playerLevel, 19);
    EXPECT_TRUE(s.levelsKnown);
    EXPECT_EQ(s.furthest, (std::array<int, 3>{12, 1, 5}));
    EXPECT_FALSE(progress::summarize({{"total_ruby", 3}}, 0).levelsKnown);
    EXPECT_EQ(progress::summarize(nullptr, -5).playerLevel, 0);
}

}  // namespace
}  // namespace tw
