/*
 * Passes the rewards' requests to whichever controller of the open scene implements the matching
 * interface. The provider is looked up anew on each call, so no pointer is held here that a scene
 * change could leave dangling. The answer tells whether a provider was found, not what it did.
 */
#include "rewards/SceneCalls.h"

#include "engine/Engine.h"
#include "rewards/RewardSink.h"
#include "rewards/RewardSounds.h"
#include "rewards/RubyView.h"
#include "rewards/TitleRewards.h"

namespace tw::rewardsScene {

namespace {
// The false for a missing controller lets a caller fall back: RubiesPanel tries the play scene's
// sound, then the title's.
bool play(RewardSounds* sounds, Sound s) {
    if (!sounds) return false;
    if (s == Sound::Touch)
        sounds->playTouch();
    else
        sounds->playCatchedDiamond();
    return true;
}
}  // namespace

bool playSceneSound(Sound s) { return play(findInterface<PlayRewardSounds>(), s); }

bool menuSceneSound(Sound s) { return play(findInterface<MenuRewardSounds>(), s); }

bool hasTitle() { return findInterface<TitleRewards>() != nullptr; }

bool rewardVideo() {
    RewardSink* sink = findInterface<RewardSink>();
    if (!sink) return false;
    sink->rewardVideo();
    return true;
}

// Also true for a sink that keeps the empty default processReward15s().
bool processReward15s() {
    RewardSink* sink = findInterface<RewardSink>();
    if (!sink) return false;
    sink->processReward15s();
    return true;
}

bool updateRubyGUI() {
    RubyView* view = findInterface<RubyView>();
    if (!view) return false;
    view->updateRubyGUI();
    return true;
}

bool rubiesPanelClosed() {
    RubyView* view = findInterface<RubyView>();
    if (!view) return false;
    view->onRubiesPanelClosed();
    return true;
}

// Called from the panel's onDisable(), whereas rubiesPanelClosed() follows a click on its close
// button.
bool rubiesPanelHidden() {
    RubyView* view = findInterface<RubyView>();
    if (!view) return false;
    view->onRubiesPanelHidden();
    return true;
}

bool titleHideGiftButton() {
    TitleRewards* title = findInterface<TitleRewards>();
    if (!title) return false;
    title->hideGiftButton();
    return true;
}

}  // namespace tw::rewardsScene
