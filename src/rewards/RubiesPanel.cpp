#include "rewards/RubiesPanel.h"

#include "engine/Engine.h"
#include "engine/Interfaces.h"
#include "lang/Lang.h"
#include "rewards/AdsManager.h"
#include "rewards/FreeRubyBox.h"
#include "rewards/RewardSink.h"
#include "rewards/SceneCalls.h"
#include "state/Config.h"

namespace tw {

TW_REGISTER_CONTROLLER(RubiesPanel);

void RubiesPanel::awake() {
    rubyTotalTxt = findPanelPart(*this, "rubyTotalTxt", "rubiesPanelRubyTxt");
    freeBtn = findPanelPart(*this, "freeBtn", "rubiesPanelFreeBtn");
    freeRubyPanel = findPanelPart(*this, "freeRubyPanel", "freeRubyPanel");
    scene().bindHandler("ClickFreeRuby", [this](const ClickEvent&) { ClickFreeRuby(); });
    scene().bindHandler("ClickCloseRubiesPanel", [this](const ClickEvent&) { ClickCloseMe(); });
    videoBtn = findPanelPart(*this, "videoBtn", "rubiesPanelVideoBtn");
    infoTxt = findPanelPart(*this, "infoTxt", "rubiesPanelInfoTxt");
    if (videoBtn) scene().bindHandler("ClickRubiesVideo", [this](const ClickEvent&) { ClickRubiesVideo(); });
}

void RubiesPanel::start() {
    updateRubyGUI();
    // The way to the free tasks opens after the sixth finished level and closes for good
    // once the rating task is done, even while other tasks remain.
    if (freeBtn && _freeTasksOpen()) freeBtn->setActive(true);
    _showWays();
}

bool RubiesPanel::_freeTasksOpen() const {
    return Config::getNumOfPlay() > 5 && !FreeRubyBox::isDone("free_rate_game");
}

// Rubies may have changed since the panel was last open.
void RubiesPanel::onEnable() {
    _videoAsked = false;
    updateRubyGUI();
    _showWays();
}

void RubiesPanel::onDisable() { rewardsScene::rubiesPanelHidden(); }

// A video may become ready (or go) while the panel is open; play is often paused meanwhile.
// Rubies may arrive while it is open (a video's reward).
void RubiesPanel::update(float) {
    if (Config::getRuby() != _shownRubies) updateRubyGUI();
    if (videoBtn && _videoReady() != videoBtn->activeSelf()) _showWays();
}

bool RubiesPanel::_videoReady() const { return !_videoAsked && AdsManager::isAnyRewardVideoReady(); }

void RubiesPanel::_showWays() {
    const bool video = _videoReady();
    if (videoBtn) videoBtn->setActive(video);
    if (!infoTxt) return;
    const bool ways = video || (freeBtn && freeBtn->activeSelf());
    const char* key = Config::getRuby() < kShortBelow ? (ways ? "rubies_short" : "rubies_short_none")
                                                      : (ways ? "rubies_earn" : "rubies_earn_none");
    infoTxt->setText(Lang::text(key));
}

void RubiesPanel::updateRubyGUI() {
    _shownRubies = Config::getRuby();
    if (rubyTotalTxt) rubyTotalTxt->setText(std::to_string(_shownRubies));
    _showWays();
}

void RubiesPanel::ClickRubiesVideo() {
    if (!_videoReady()) {
        _showWays();
        return;
    }
    _videoAsked = true;
    if (!rewardsScene::playSceneSound(rewardsScene::Sound::Touch) && rewardsScene::hasTitle())
        rewardsScene::menuSceneSound(rewardsScene::Sound::Touch);
    if (RewardSink* sink = findInterface<RewardSink>()) sink->expectRubiesVideo();
    AdsManager::showAnyRewardedVideo();
    _showWays();
}

void RubiesPanel::ClickFreeRuby() {
    // The play scene's sound, else the title's; the lobby's panel is silent.
    if (!rewardsScene::playSceneSound(rewardsScene::Sound::Touch) && rewardsScene::hasTitle())
        rewardsScene::menuSceneSound(rewardsScene::Sound::Touch);
    if (freeRubyPanel) freeRubyPanel->setActive(true);
}

void RubiesPanel::ClickCloseMe() {
    node().setActive(false);
    // From the hint button play continues; from a save-me offer it stays paused behind it.
    rewardsScene::rubiesPanelClosed();
}

bool RubiesPanel::isOpen() { return instance && instance->node().isVisible(); }

}  // namespace tw
