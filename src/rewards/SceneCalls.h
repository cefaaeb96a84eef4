#pragma once

namespace tw::rewardsScene {

// The rewards' calls into the scene controllers of other subsystems. Each does nothing and
// answers false when the open scene has no such controller.

enum class Sound { Touch, CatchedDiamond };

bool playSceneSound(Sound s);  // the play scene's sound controller
bool menuSceneSound(Sound s);  // the menu scenes' sound controller

bool hasGameManager();
bool hasTitle();

// GameManager
bool gameUpdateRubyGUI();
bool gameRubiesPanelClosed();  // counters, and play continues when the hint opened the panel

// PlayCanvasHandler
bool playProcessRewardedVideo();
bool playProcessReward15s();

// BattleCanvasHandler, TitleCanvasHandler
bool battleRewardMe();
bool titleRewardMe();
bool titleUpdateUIRuby();
bool titleHideGiftButton();

}  // namespace tw::rewardsScene
