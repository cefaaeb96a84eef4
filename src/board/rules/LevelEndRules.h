#pragma once
#include <array>

namespace tw::levelEnd {

// Prices in rubies and gains in seconds of the play screen's offers: one place for the charge
// and the price shown.
inline constexpr int kHintPrice = 5;
inline constexpr int kSaveMePrice = 5;
inline constexpr int kSaveMeForeverStep = 10;  // the n-th repeated offer costs 10 x n
inline constexpr int kTryAgainPrice = 10;
inline constexpr int kSaveMeSeconds = 30;
inline constexpr int kRewardSeconds = 15;

// Seconds left above which a won level earns three, or two, stars.
inline constexpr int kThreeStarsAbove = 60;
inline constexpr int kTwoStarsAbove = 30;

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
