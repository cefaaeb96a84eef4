/*
 * Shows the reward held in the static rewardValue and rewardType, and closes on the player's
 * click. Callers set both values before showPanel(), because enabling the panel makes onEnable()
 * copy them into the text and icons. An ordinary reward is only displayed here; the pending +15 s
 * is granted by ClickCloseMe().
 */
#include "rewards/NotificationRewardUI.h"

#include "engine/Engine.h"
#include "lang/Lang.h"
#include "rewards/SceneCalls.h"

namespace tw {

TW_REGISTER_CONTROLLER(NotificationRewardUI);

namespace {
constexpr const char* kPanelName = "rewardNotificationPanel";
}

void NotificationRewardUI::awake() {
    rewardedTxt = findPanelPart(*this, "rewardedTxt", "rewardedTxt");
    closeText = findPanelPart(*this, "closeText", "rewardCloseTxt");
    rewardListItems.clear();
    const auto& p = props();
    // An entry that is not a string keeps its slot as nullptr, so the icons after it still match
    // their kind.
    if (p.is_object() && p.contains("rewardListItems") && p["rewardListItems"].is_array())
        for (const auto& name : p["rewardListItems"])
            rewardListItems.push_back(name.is_string() ? scene().find(name.get<std::string>()) : nullptr);
    scene().bindHandler("ClickCloseRewardPanel", [this](const ClickEvent&) { ClickCloseMe(); });
}

void NotificationRewardUI::start() {
    if (closeText) closeText->setText(Lang::text("close"));
}

void NotificationRewardUI::onEnable() { _onShown(); }

void NotificationRewardUI::_onShown() {
    // The pending +15 s keeps the panel's own look.
    if (rewardType == kPendingTime15s) return;
    if (rewardedTxt) rewardedTxt->setText("+" + std::to_string(rewardValue));
    // With rewardType 2, only the icon at index 2 stays active; a type beyond the list hides them
    // all.
    for (size_t i = 0; i < rewardListItems.size(); ++i)
        if (rewardListItems[i]) rewardListItems[i]->setActive(int(i) == rewardType);
}

void NotificationRewardUI::ClickCloseMe() {
    rewardsScene::menuSceneSound(rewardsScene::Sound::Touch);
    if (rewardType == kPendingTime15s) {
        rewardsScene::processReward15s();
        // Back to an ordinary kind, so closing again does not grant the time twice.
        rewardType = 0;
    }
    node().setActive(false);
}

bool NotificationRewardUI::showPanel() {
    Engine* e = Engine::current();
    Node* panel = e ? e->scene().find(kPanelName) : nullptr;
    if (!panel) return false;
    panel->setActive(true);
    return true;
}

bool NotificationRewardUI::isOpen() { return instance && instance->node().isVisible(); }

}  // namespace tw
