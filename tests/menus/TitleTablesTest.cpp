/*
 * Checks three static helpers through tables of inputs and expected results: ordinal endings,
 * level paging and language names.
 */
#include <gtest/gtest.h>

#include "menus/IntegerExtensions.h"
#include "menus/LevelPicker.h"
#include "menus/SettingUI.h"

namespace {

// The last digit picks the ending except after 11, 12 and 13: 21 gives "21st", but 111 gives
// "111th".
TEST(IntegerExtensions, DisplayWithSuffixFollowsTheLastDigits) {
    const std::pair<int, const char*> cases[] = {
        {1, "1st"},     {2, "2nd"},     {3, "3rd"},     {4, "4th"},       {10, "10th"}, {11, "11th"},
        {12, "12th"},   {13, "13th"},   {21, "21st"},   {22, "22nd"},     {23, "23rd"}, {101, "101st"},
        {111, "111th"}, {112, "112th"}, {113, "113th"}, {1002, "1002nd"}, {0, "0th"},
    };
    for (auto [num, text] : cases) EXPECT_EQ(tw::IntegerExtensions::DisplayWithSuffix(num), text) << num;
}

// Pages are counted from 1 but indexed from 0. With 20 per page, level 40 is the last on page
// index 1 of 2 pages, and level 41 opens index 2 of 3.
TEST(LevelPicker, PagesCoverEveryLevelReached) {
    struct Case {
        int maxLevel, perPage, pages, pageOfMax;
    } cases[] = {
        {1, 20, 1, 0},  {20, 20, 1, 0},     {21, 20, 2, 1}, {40, 20, 2, 1},
        {41, 20, 3, 2}, {1000, 20, 50, 49}, {0, 20, 1, 0},  // a damaged counter still shows level 1
    };
    for (auto c : cases) {
        EXPECT_EQ(tw::LevelPicker::pageCount(c.maxLevel, c.perPage), c.pages) << c.maxLevel;
        EXPECT_EQ(tw::LevelPicker::pageOf(c.maxLevel, c.perPage), c.pageOfMax) << c.maxLevel;
    }
}

// Codes match exactly, so "FR" and "ko" fall back to English; Korean is "kr" here.
TEST(SettingUI, LanguageNamesAndEnglishForAnyOtherCode) {
    const std::pair<const char*, const char*> cases[] = {
        {"en", "English"},  {"vi", "Tiếng Việt"}, {"kr", "한국어"}, {"es", "Español"},
        {"fr", "Français"}, {"ko", "English"},    {"", "English"},  {"FR", "English"},
    };
    for (auto [code, name] : cases) EXPECT_EQ(tw::SettingUI::languageName(code), name) << code;
}

}  // namespace
