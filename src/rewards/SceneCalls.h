#pragma once

namespace tw::rewardsScene {

// The rewards' calls into the open scene, through what its controllers provide (RewardSink,
// RubyView, TitleRewards, RewardSounds). Each does nothing and answers false when nothing
// provides it.

enum class Sound { Touch, CatchedDiamond };

bool playSceneSound(Sound s);  // the play scene's sound controller
bool menuSceneSound(Sound s);  // the menu scenes' sound controller

bool hasTitle();

bool rewardVideo();
bool processReward15s();
bool updateRubyGUI();
bool rubiesPanelClosed();
bool rubiesPanelHidden();
bool titleHideGiftButton();

}  // namespace tw::rewardsScene
