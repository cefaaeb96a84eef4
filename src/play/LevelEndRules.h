#pragma once
#include <array>

namespace tw::levelEnd {

// Stars of a won level from the seconds left: more than 60 gives 3, 31 to 60 gives 2, else 1.
int starsForSecondsLeft(int secondsLeft);

// The three ruby bonuses of a won level: level (the smaller of 3 and the level already raised
// by the win), difficulty, time (2 in comfortable play, else the stars).
std::array<int, 3> bonuses(int levelAfterRaise, int difficulty, bool comfortable, int starNum);

// The gift box follows every third finished level while the rating gift was not taken.
bool giftBoxDue(int numberOfPlays, bool ratedForGift);

// The n-th repeated save-me offer costs 10 x n rubies.
int saveMeForeverPrice(int offerIndex);

// The win panel's timeline, in game seconds after it opens. Stars and bonus texts are
// revealed one per step; the bonus reveal and the buttons wait for the stars.
inline constexpr float kRevealStep = 0.5f;
inline float bonusRevealStart(int starNum) { return kRevealStep * float(starNum) + 0.5f; }
inline float giftBoxDelay(int starNum) { return kRevealStep * float(starNum) + 2.2f; }
inline float endButtonsDelay(int starNum) { return kRevealStep * float(starNum) + 2.5f; }

}  // namespace tw::levelEnd
