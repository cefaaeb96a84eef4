#include <gtest/gtest.h>

#include "board/rules/LevelEndRules.h"

namespace tw {
namespace {

TEST(LevelEndRules, StarsFromSecondsLeft) {
    const std::pair<int, int> cases[] = {{300, 3}, {61, 3}, {60, 2}, {31, 2},
                                         {30, 1},  {1, 1},  {0, 1},  {-3, 1}};
    for (auto [left, stars] : cases)
        EXPECT_EQ(levelEnd::starsForSecondsLeft(left), stars) << left << " s left";
}

TEST(LevelEndRules, BonusesReadTheRaisedLevel) {
    struct Case {
        int levelAfterRaise, difficulty;
        bool comfortable;
        int stars;
        std::array<int, 3> bonuses;
    };
    const Case cases[] = {
        {2, 0, false, 2, {2, 0, 2}},  // level 1 won on difficulty 0 with 45 s left: 4 rubies
        {8, 4, false, 3, {3, 4, 3}},  // level 7 on difficulty 4 with 90 s left: 10
        {3, 1, false, 1, {3, 1, 1}},  // the level bonus stops at 3
        {6, 2, true, 0, {3, 2, 2}},   // comfortable: no stars, 2 for time
    };
    for (const Case& c : cases)
        EXPECT_EQ(levelEnd::bonuses(c.levelAfterRaise, c.difficulty, c.comfortable, c.stars), c.bonuses)
            << "level " << c.levelAfterRaise << " difficulty " << c.difficulty;
}

TEST(LevelEndRules, GiftBoxEveryThirdPlayUntilTaken) {
    for (int plays : {3, 6, 9, 300}) EXPECT_TRUE(levelEnd::giftBoxDue(plays, false)) << plays;
    for (int plays : {0, 1, 2, 4, 5, 7, -3}) EXPECT_FALSE(levelEnd::giftBoxDue(plays, false)) << plays;
    EXPECT_FALSE(levelEnd::giftBoxDue(6, true));
}

TEST(LevelEndRules, RepeatedOfferPriceAndTimeline) {
    EXPECT_EQ(levelEnd::saveMeForeverPrice(1), 10);
    EXPECT_EQ(levelEnd::saveMeForeverPrice(2), 20);
    EXPECT_EQ(levelEnd::saveMeForeverPrice(7), 70);
    // Three stars: bonus reveal from 2.0 s (texts at 2.5, 3.0, 3.5), gift at 3.7, buttons at 4.0.
    EXPECT_FLOAT_EQ(levelEnd::bonusRevealStart(3), 2.0f);
    EXPECT_FLOAT_EQ(levelEnd::giftBoxDelay(3), 3.7f);
    EXPECT_FLOAT_EQ(levelEnd::endButtonsDelay(3), 4.0f);
    EXPECT_FLOAT_EQ(levelEnd::bonusRevealStart(0), 0.5f);
    EXPECT_FLOAT_EQ(levelEnd::endButtonsDelay(0), 2.5f);
}

}  // namespace
}  // namespace tw
