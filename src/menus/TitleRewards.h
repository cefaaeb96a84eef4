#pragma once

namespace tw::titleRewards {

// The title's calls into the rewards (videos, rubies, free rubies, gift box, reward panel).
// Each does nothing (false) when the scene or the build has no such part.

// (first provider exists and has a video) or the second has one.
bool isAnyRewardVideoReady();
// The first provider when it has a video ready, else the second.
void showAnyRewardedVideo();
// The free-ruby panel / the rubies panel is open: close it through its controller.
bool closeFreeRubyPanelIfOpen();
bool closeRubiesPanelIfOpen();
// Opens the gift box through its controller (offer shown, thanks hidden; touch sound).
bool showGiftBox();
// The amount the reward panel shows next.
void setRewardValue(int value);

}  // namespace tw::titleRewards
