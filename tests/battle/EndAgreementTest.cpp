// The server decides a battle by the opponent's score at the player's end mark; the game by the
// opponent's score its replay has shown when the battle ends. They must agree on every frame.
#include <gtest/gtest.h>

#include "BattleFixture.h"
#include "account/wire/ReplayString.h"
#include "service/ReplayCheck.h"

namespace tw {
namespace {

struct EndAgreementTest : BattleFixture {};

TEST_F(EndAgreementTest, TheServerCountsTheSamplesTheReplayShowedAtTheEndMark) {
    // Samples at tenths whose float seconds round up, down and not at all.
    const std::string opp = "0.0,0,7|0.3,1,7|1.0,2,7|2.3,3,7|4.7,4,7|9.0,END,END";
    startBattle(opp, 3);
    for (int tenths : {3, 10, 23, 47}) {
        // Every frame of the tenth before the sample, the sample's own frame and the next one.
        for (int frames = 6 * tenths - 7; frames <= 6 * tenths + 1; ++frames) {
            SCOPED_TRACE(testing::Message() << "ended " << frames << " frames after the start");
            loadBattle(opp, 3);
            gm().initBattle();
            send({{"cmd", "advance"}, {"frames", frames}});
            gm().processEndBattle();
            auto mine = wire::parseReplay(rec()._data);
            ASSERT_TRUE(mine) << rec()._data;
            EXPECT_EQ(rec().getLastDollar(), server::opponentScoreAtEnd(opp, mine->endTenths))
                << "end mark at " << mine->endTenths << " tenths";
        }
    }
}

}  // namespace
}  // namespace tw
