/*
 * Forwards reward events to whichever scene controllers exist at the moment of the call. Each
 * forwarding function tests the controller's instance first, and its result says whether there was
 * a receiver, not what the call achieved. Callers use this to chain alternatives, as when the gift
 * box updates the title's ruby count only after the game manager was found absent.
 */
#include "rewards/SceneCalls.h"

#include "menus/GUISound.h"
#include "menus/PlaySound.h"
#include "menus/TitleCanvasHandler.h"
#include "play/GameManager.h"
#include "play/PlayCanvasHandler.h"

// The battle lobby joins once it is built; until then it is never the open scene.
#if __has_include("battle/BattleCanvasHandler.h") && __has_include("battle/BattleCanvasHandler.cpp")
#include "battle/BattleCanvasHandler.h"
// Both header and source must be present: with the header alone the calls would compile but have
// no definition to link against.
#define TW_HAS_BATTLE_LOBBY 1
#endif

namespace tw::rewardsScene {

bool playSceneSound(Sound s) {
    PlaySound* p = PlaySound::instance;
    if (!p) return false;
    // Any value other than Touch plays the diamond sound, so a new Sound value needs its own
    // branch here and in menuSceneSound.
    if (s == Sound::Touch)
        p->playTouch();
    else
        p->playCatchedDiamond();
    return true;
}

bool menuSceneSound(Sound s) {
    GUISound* g = GUISound::instance;
    if (!g) return false;
    if (s == Sound::Touch)
        g->playTouch();
    else
        g->playCatchedDiamond();
    return true;
}

// A pure presence test, for callers that must choose a branch before they act.
bool hasGameManager() { return GameManager::instance != nullptr; }

bool hasTitle() { return TitleCanvasHandler::instance != nullptr; }

bool gameUpdateRubyGUI() {
    if (!GameManager::instance) return false;
    GameManager::instance->updateRubyGUI();
    return true;
}

bool gameRubiesPanelClosed() {
    if (!GameManager::instance) return false;
    GameManager::instance->onBuyMoreRubyClosed();
    return true;
}

bool playProcessRewardedVideo() {
    if (!PlayCanvasHandler::instance) return false;
    PlayCanvasHandler::instance->processRewardedVideo();
    return true;
}

bool playProcessReward15s() {
    if (!PlayCanvasHandler::instance) return false;
    PlayCanvasHandler::instance->processReward15s();
    return true;
}

bool battleRewardMe() {
#ifdef TW_HAS_BATTLE_LOBBY
    if (!BattleCanvasHandler::instance) return false;
    BattleCanvasHandler::instance->RewardMe();
    return true;
#else
    // A build without the lobby answers just as a build whose lobby is not open, so callers need
    // no conditional code.
    return false;
#endif
}

bool titleRewardMe() {
    if (!TitleCanvasHandler::instance) return false;
    TitleCanvasHandler::instance->RewardMe();
    return true;
}

bool titleUpdateUIRuby() {
    if (!TitleCanvasHandler::instance) return false;
    TitleCanvasHandler::instance->updateUIRuby();
    return true;
}

bool titleHideGiftButton() {
    if (!TitleCanvasHandler::instance) return false;
    TitleCanvasHandler::instance->hideGiftButton();
    return true;
}

}  // namespace tw::rewardsScene
