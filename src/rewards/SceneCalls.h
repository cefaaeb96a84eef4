#pragma once

namespace tw::rewardsScene {

// The rewards' calls into the scene controllers of other subsystems. Each is a no-op (false)
// when the open scene has no such controller.

enum class Sound { Touch, CatchedDiamond };

bool playSceneSound(Sound s);  // the play scene's sound controller
bool menuSceneSound(Sound s);  // the menu scenes' sound controller

bool hasGameManager();
bool hasTitle();
bool hasPlayCanvas();

// GameManager
bool gameUpdateRubyGUI();
int gameBuyMoreFromMode();  // 0 without a level controller
bool gameContinueGame();

// PlayCanvasHandler
bool playProcessRewardedVideo();
bool playProcessReward15s();

// BattleCanvasHandler / TitleCanvasHandler
bool battleRewardMe();
bool titleRewardMe();
bool titleUpdateUIRuby();
bool titleHideGiftButton();

}  // namespace tw::rewardsScene
