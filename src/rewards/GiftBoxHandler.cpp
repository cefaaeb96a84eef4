#include "rewards/GiftBoxHandler.h"

#include "engine/Scene.h"
#include "engine/Services.h"
#include "rewards/PanelParts.h"
#include "rewards/SceneCalls.h"
#include "state/Config.h"

namespace tw {

TW_REGISTER_CONTROLLER(GiftBoxHandler);

namespace {
constexpr int kGiftRubies = 30;
constexpr float kPayDelay = 0.5f;
constexpr float kCloseDelay = 3.0f;

// The gift box sounds through the menu's controller when the scene has one, else the play one's.
void giftSound(rewardsScene::Sound s) {
    if (!rewardsScene::menuSceneSound(s)) rewardsScene::playSceneSound(s);
}
}  // namespace

void GiftBoxHandler::awake() {
    giftObject = findPanelPart(*this, "giftObject", "giftObject");
    thankyouObject = findPanelPart(*this, "thankyouObject", "thankyouObject");
    scene().bindHandler("ClickRateGiftBox", [this](const ClickEvent&) { ClickRateGiftBox(); });
    scene().bindHandler("ClickCloseGiftBox", [this](const ClickEvent&) { ClickCloseGiftBox(); });
}

void GiftBoxHandler::onDestroy() {
    // The scene went before the payment came: the gift is already marked taken, so pay it now.
    if (_payPending) {
        _payPending = false;
        Config::addRuby(kGiftRubies);
    }
}

void GiftBoxHandler::ClickShowGift() {
    giftSound(rewardsScene::Sound::Touch);
    node().setActive(true);
    if (giftObject) giftObject->setActive(true);
    if (thankyouObject) thankyouObject->setActive(false);
}

void GiftBoxHandler::ClickRateGiftBox() {
    if (_payPending) return;  // a second press before the payment pays nothing more
    if (Services::device) Services::device->openUrl(Config::rateURL());
    Config::setRatedGift();
    _payPending = true;
    _payTimer = invoke(kPayDelay, [this] { _payGift(); });
}

void GiftBoxHandler::_payGift() {
    _payPending = false;
    _payTimer = 0;
    Config::addRuby(kGiftRubies);
    rewardsScene::updateRubyGUI();
    giftSound(rewardsScene::Sound::CatchedDiamond);
    if (giftObject) giftObject->setActive(false);
    if (thankyouObject) thankyouObject->setActive(true);
    _closeTimer = invoke(kCloseDelay, [this] {
        _closeTimer = 0;
        ClickCloseGiftBox();
    });
}

void GiftBoxHandler::ClickCloseGiftBox() {
    if (_closeTimer) {
        cancelInvoke(_closeTimer);
        _closeTimer = 0;
    }
    giftSound(rewardsScene::Sound::Touch);
    rewardsScene::titleHideGiftButton();
    node().setActive(false);
}

}  // namespace tw
