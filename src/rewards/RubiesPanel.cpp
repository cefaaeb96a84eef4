#include "rewards/RubiesPanel.h"

#include "engine/Engine.h"
#include "rewards/FreeRubyBox.h"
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
}

void RubiesPanel::start() {
    updateRubyGUI();
    // The way to the free tasks opens after the sixth finished level and closes for good
    // once the rating task is done, even while other tasks remain.
    if (freeBtn && Config::getNumOfPlay() > 5 && !FreeRubyBox::isDone("free_rate_game"))
        freeBtn->setActive(true);
}

// Rubies may have changed since the panel was last open.
void RubiesPanel::onEnable() { updateRubyGUI(); }

void RubiesPanel::updateRubyGUI() {
    if (rubyTotalTxt) rubyTotalTxt->setText(std::to_string(Config::getRuby()));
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
