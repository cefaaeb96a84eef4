/*
 * Checks two static formulas of GameManager, the classic level adjustment and the time label,
 * against tables of inputs and expected results, with no scene or instance.
 */
#include <gtest/gtest.h>

#include "play/GameManager.h"

namespace tw {
namespace {

TEST(GameManagerFormulas, ClassicAdjustmentByLevel) {
    struct Case {
        int seconds, kinds, level, wantSeconds, wantKinds;
    };
    // The rows fit a cycle of 20 levels: 2 seconds less per level and one kind more per 5. Level
    // 19 gives 300 - 38 = 262 and 20 + 3 = 23; level 20 starts over. Seconds stop at 100 (120 - 30
    // would be 90) and kinds at 35 (34 + 3 would be 37).
    for (const Case& c :
         {Case{300, 20, 1, 298, 20}, Case{300, 20, 5, 290, 21}, Case{300, 20, 19, 262, 23},
          Case{300, 20, 20, 300, 20}, Case{300, 20, 21, 298, 20}, Case{300, 20, 40, 300, 20},
          Case{120, 20, 15, 100, 23}, Case{300, 34, 19, 262, 35}, Case{300, 35, 4, 292, 35}}) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s, " << c.kinds << " kinds, level " << c.level);
        // The setting takes kinds first and seconds second, the reverse of Case.
        DifficultySetting got = GameManager::classicAdjusted({c.kinds, c.seconds}, c.level);
        EXPECT_EQ(got.numberOfSeconds, c.wantSeconds);
        EXPECT_EQ(got.maxPic, c.wantKinds);
    }
}

TEST(GameManagerFormulas, TimeTextHasNoLeadingZeros) {
    struct Case {
        int seconds;
        const char* text;
    };
    for (const Case& c :
         {Case{65, "1:5"}, Case{600, "10:0"}, Case{0, "0:0"}, Case{59, "0:59"}, Case{298, "4:58"}})
        EXPECT_EQ(GameManager::timeText(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace tw
