// The local history of ten battles in the real store of a run.
#include <gtest/gtest.h>

#include "battle/BattleList.h"
#include "e2e/TitleFixture.h"
#include "engine/KeyValueStore.h"
#include "engine/Services.h"

namespace tw {
namespace {

struct BattleListTest : TitleFixture {
    void SetUp() override {
        TitleFixture::SetUp();
        startTitle();
    }
    std::string entry(int i) {
        return Services::store->getString("battle_list_" + std::to_string(i), "<none>");
    }
};

TEST_F(BattleListTest, EntriesAreCompactJsonInFieldOrder) {
    BattleItem b{"12", "opponent", "0", true, 5};
    EXPECT_EQ(b.toJson(),
              R"({"user_id":"12","username":"opponent","avatar_url":"0","isWin":true,"rewardCups":5})");
    BattleItem lost{"7", "Zoë \"Z\"", "https://a.example/p.png", false, -2};
    EXPECT_EQ(
        lost.toJson(),
        R"({"user_id":"7","username":"Zoë \"Z\"","avatar_url":"https://a.example/p.png","isWin":false,"rewardCups":-2})");
    auto back = BattleItem::fromJson(lost.toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->username, lost.username);
    EXPECT_FALSE(back->isWin);
    EXPECT_EQ(back->rewardCups, -2);
}

TEST_F(BattleListTest, ElevenBattlesKeepTheTenLatestNewestFirst) {
    // Even battles win i cups and odd ones lose 2, so entry 0 ends as battle 11 with -2, entry 1
    // as battle 10 with +10, entry 9 as battle 2, and battle 1 drops out.
    for (int i = 1; i <= 11; ++i)
        BattleList::addBattle(
            {std::to_string(i), "p" + std::to_string(i), "0", i % 2 == 0, i % 2 == 0 ? i : -2});
    for (int e = 0; e < 10; ++e) {
        const int battle = 11 - e;
        BattleItem want{std::to_string(battle), "p" + std::to_string(battle), "0", battle % 2 == 0,
                        battle % 2 == 0 ? battle : -2};
        EXPECT_EQ(entry(e), want.toJson()) << "entry " << e;
        auto got = BattleList::getBattle(e);
        ASSERT_TRUE(got) << e;
        EXPECT_EQ(got->user_id, want.user_id);
    }
    EXPECT_EQ(entry(10), "<none>") << "no eleventh entry";
    EXPECT_EQ(BattleList::getBattle(0)->user_id, "11") << "entry 0 is the last battle";
}

TEST_F(BattleListTest, MissingAndDamagedEntriesReadAsNothingOrDefaults) {
    BattleList::addBattle({"1", "a", "0", true, 1});
    EXPECT_EQ(entry(1), "") << "a missing entry copies as empty";
    EXPECT_FALSE(BattleList::getBattle(1));
    // -1 and 10 are the first indexes outside the valid range 0 to 9.
    EXPECT_FALSE(BattleList::getBattle(-1));
    EXPECT_FALSE(BattleList::getBattle(10));
    // Text that is no JSON object gives no battle at all. An object with fields of the wrong kind
    // still gives one, with defaults: the number 5 as id reads as "", "yes" as false and 1e40, far
    // beyond an int, as 0.
    const std::pair<const char*, bool> cases[] = {
        {"not json", false}, {"[1,2]", false}, {R"({"user_id":5,"isWin":"yes","rewardCups":1e40})", true}};
    for (auto [text, readable] : cases) {
        Services::store->setString("battle_list_3", text);
        auto b = BattleList::getBattle(3);
        EXPECT_EQ(b.has_value(), readable) << text;
        if (b) {
            EXPECT_EQ(b->user_id, "");
            EXPECT_FALSE(b->isWin);
            EXPECT_EQ(b->rewardCups, 0);
        }
    }
}

}  // namespace
}  // namespace tw
