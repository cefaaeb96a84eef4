#include "rewards/SceneCalls.h"

// Controllers of other subsystems join here once they are built (header and source); until
// then a scene with them is simply never the open one.
#if __has_include("play/GameManager.h") && __has_include("play/GameManager.cpp")
#include "play/GameManager.h"
#define TW_HAS_GAME_MANAGER 1
#endif
#if __has_include("play/PlayCanvasHandler.h") && __has_include("play/PlayCanvasHandler.cpp")
#include "play/PlayCanvasHandler.h"
#define TW_HAS_PLAY_CANVAS 1
#endif
#if __has_include("play/PlaySound.h") && __has_include("play/PlaySound.cpp")
#include "play/PlaySound.h"
#define TW_HAS_PLAY_SOUND 1
#endif
#if __has_include("menus/GUISound.h") && __has_include("menus/GUISound.cpp")
#include "menus/GUISound.h"
#define TW_HAS_GUI_SOUND 1
#endif
#if __has_include("menus/TitleCanvasHandler.h") && __has_include("menus/TitleCanvasHandler.cpp")
#include "menus/TitleCanvasHandler.h"
#define TW_HAS_TITLE 1
#endif
#if __has_include("battle/BattleCanvasHandler.h") && __has_include("battle/BattleCanvasHandler.cpp")
#include "battle/BattleCanvasHandler.h"
#define TW_HAS_BATTLE 1
#endif

namespace tw::rewardsScene {

bool playSceneSound(Sound s) {
#ifdef TW_HAS_PLAY_SOUND
    if (PlaySound* p = PlaySound::instance) {
        if (s == Sound::Touch) p->playTouch();
        else p->playCatchedDiamond();
        return true;
    }
#endif
    (void)s;
    return false;
}

bool menuSceneSound(Sound s) {
#ifdef TW_HAS_GUI_SOUND
    if (GUISound* g = GUISound::instance) {
        if (s == Sound::Touch) g->playTouch();
        else g->playCatchedDiamond();
        return true;
    }
#endif
    (void)s;
    return false;
}

bool hasGameManager() {
#ifdef TW_HAS_GAME_MANAGER
    return GameManager::instance != nullptr;
#else
    return false;
#endif
}

bool hasTitle() {
#ifdef TW_HAS_TITLE
    return TitleCanvasHandler::instance != nullptr;
#else
    return false;
#endif
}

bool hasPlayCanvas() {
#ifdef TW_HAS_PLAY_CANVAS
    return PlayCanvasHandler::instance != nullptr;
#else
    return false;
#endif
}

bool gameUpdateRubyGUI() {
#ifdef TW_HAS_GAME_MANAGER
    if (GameManager* g = GameManager::instance) {
        g->updateRubyGUI();
        return true;
    }
#endif
    return false;
}

int gameBuyMoreFromMode() {
#ifdef TW_HAS_GAME_MANAGER
    if (GameManager* g = GameManager::instance) return g->buyMoreFromMode;
#endif
    return 0;
}

bool gameContinueGame() {
#ifdef TW_HAS_GAME_MANAGER
    if (GameManager* g = GameManager::instance) {
        g->continueGame();
        return true;
    }
#endif
    return false;
}

bool playProcessRewardedVideo() {
#ifdef TW_HAS_PLAY_CANVAS
    if (PlayCanvasHandler* p = PlayCanvasHandler::instance) {
        p->processRewardedVideo();
        return true;
    }
#endif
    return false;
}

bool playProcessReward15s() {
#ifdef TW_HAS_PLAY_CANVAS
    if (PlayCanvasHandler* p = PlayCanvasHandler::instance) {
        p->processReward15s();
        return true;
    }
#endif
    return false;
}

bool battleRewardMe() {
#ifdef TW_HAS_BATTLE
    if (BattleCanvasHandler* b = BattleCanvasHandler::instance) {
        b->RewardMe();
        return true;
    }
#endif
    return false;
}

bool titleRewardMe() {
#ifdef TW_HAS_TITLE
    if (TitleCanvasHandler* t = TitleCanvasHandler::instance) {
        t->RewardMe();
        return true;
    }
#endif
    return false;
}

bool titleUpdateUIRuby() {
#ifdef TW_HAS_TITLE
    if (TitleCanvasHandler* t = TitleCanvasHandler::instance) {
        t->updateUIRuby();
        return true;
    }
#endif
    return false;
}

bool titleHideGiftButton() {
#ifdef TW_HAS_TITLE
    if (TitleCanvasHandler* t = TitleCanvasHandler::instance) {
        t->hideGiftButton();
        return true;
    }
#endif
    return false;
}

}  // namespace tw::rewardsScene
