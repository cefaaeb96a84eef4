/*
 * Pays ten rubies for each one-time task and records completion in the rewards store under the
 * task's own key. At awake a box reads its key, finds its button and binds a scene handler that
 * walks up from the pressed button to the owning box. At start a box whose flag is already set
 * disables its button. A click opens the link, sets the flag, pays, and then refreshes the
 * free-ruby panel if there is one.
 */
#include "rewards/FreeRubyBox.h"

#include <spdlog/spdlog.h>

#include "engine/KeyValueStore.h"
#include "engine/Scene.h"
#include "engine/Services.h"
#include "rewards/FreeRubyPanelHandler.h"
#include "rewards/PanelParts.h"
#include "rewards/SceneCalls.h"
#include "state/Config.h"

namespace tw {

TW_REGISTER_CONTROLLER(FreeRubyBox);

namespace {
constexpr int kTaskRubies = 10;

// Searches depth first in child order, so a button nested inside the first child wins over a
// second child that is itself a button. The starting node is not tested; awake checks it
// separately.
Node* firstButtonBelow(Node& n) {
    for (Node* c : n.children()) {
        if (c->kind() == NodeKind::Button) return c;
        if (Node* b = firstButtonBelow(*c)) return b;
    }
    return nullptr;
}
}  // namespace

void FreeRubyBox::awake() {
    const auto& p = props();
    if (p.is_object() && p.contains("saveKey") && p["saveKey"].is_string()) saveKey = p["saveKey"];
    btnClick = p.is_object() && p.contains("btnClick") ? findPanelPart(*this, "btnClick", "")
                                                       : firstButtonBelow(node());
    if (!btnClick && node().kind() == NodeKind::Button) btnClick = &node();
    // One binding for every task: the pressed button tells which task it belongs to.
    scene().bindHandler("ClickFreeRubyTask", [](const ClickEvent& e) {
        // The walk begins at the sender itself, so a box placed directly on its button is found
        // too. A null sender skips the loop and ends in the warning.
        for (Node* n = e.sender; n; n = n->parent())
            if (auto* box = n->controller<FreeRubyBox>()) {
                box->ClickAction();
                return;
            }
        spdlog::warn("ClickFreeRubyTask: '{}' belongs to no task", e.sender ? e.sender->name() : "?");
    });
}

void FreeRubyBox::start() {
    if (btnClick && isDone(saveKey)) btnClick->setInteractable(false);
}

std::string FreeRubyBox::linkFor(const std::string& key) {
    if (key == "free_facebook_share") return Config::facebookShareURL();
    if (key == "free_facebook_like") return Config::facebookPageURL();
    if (key == "free_gplus_share") return Config::googlePlusShareURL();
    if (key == "free_rate_game") return Config::rateURL();
    return "";
}

bool FreeRubyBox::isDone(const std::string& key) {
    // Only a stored 1 counts as done; a missing flag reads as 0.
    return !key.empty() && rewardsStore().getInt(key, 0) == 1;
}

void FreeRubyBox::ClickAction() {
    // The disabled button cannot be pressed; code that calls this again pays nothing more.
    if (saveKey.empty() || isDone(saveKey)) return;
    // Paid when the link opens: nothing can check that the player shared, liked or rated.
    std::string link = linkFor(saveKey);
    if (!link.empty() && Services::device) Services::device->openUrl(link);
    // The flag is set before the payment, so the check at the top stops any later call.
    rewardsStore().setInt(saveKey, 1);
    if (btnClick) btnClick->setInteractable(false);
    Config::addRuby(kTaskRubies);
    if (FreeRubyPanelHandler* panel = FreeRubyPanelHandler::instance) {
        panel->updateUIRuby();
        panel->updateStatusInfo("Thank you! You got 10 rubies");
    }
    // The menu sound is tried only when no play sound controller answered, so one click makes at
    // most one sound.
    if (!rewardsScene::playSceneSound(rewardsScene::Sound::CatchedDiamond))
        rewardsScene::menuSceneSound(rewardsScene::Sound::CatchedDiamond);
}

}  // namespace tw
