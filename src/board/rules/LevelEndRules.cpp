/*
 * Scores a finished level and prices its offers by plain arithmetic on the arguments and the
 * header's constants.
 */
#include "board/rules/LevelEndRules.h"

#include <algorithm>

namespace tw::levelEnd {

int starsForSecondsLeft(int secondsLeft) {
    if (secondsLeft > kThreeStarsAbove) return 3;
    if (secondsLeft > kTwoStarsAbove) return 2;
    return 1;
}

std::array<int, 3> bonuses(int levelAfterRaise, int difficulty, bool comfortable, int starNum) {
    return {std::min(3, levelAfterRaise), difficulty, comfortable ? 2 : starNum};
}

bool giftBoxDue(int numberOfPlays, bool ratedForGift) {
    // The lower bound keeps 0 out, since 0 % 3 is 0 as well.
    return numberOfPlays >= 3 && numberOfPlays % 3 == 0 && !ratedForGift;
}

int saveMeForeverPrice(int offerIndex) { return kSaveMeForeverStep * offerIndex; }

}  // namespace tw::levelEnd
