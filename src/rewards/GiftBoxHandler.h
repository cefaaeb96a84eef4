#pragma once
#include "engine/Node.h"
#include "engine/SingleInstance.h"
#include "engine/Timers.h"

namespace tw {

// The gift box (the scene's "giftBoxPanel"): 30 rubies once, for rating the game.
// Props name its objects: "giftObject" (default "giftObject"), "thankyouObject" ("thankyouObject").
// Scene handlers: "ClickRateGiftBox", "ClickCloseGiftBox".
class GiftBoxHandler : public SingleInstance<GiftBoxHandler> {
public:
    void awake() override;
    void onDestroy() override;

    // Opens the gift box with the offer shown and the thanks hidden.
    void ClickShowGift();
    // Opens the store's rating page; the 30 rubies follow 0.5 s later, the box closes 3 s after.
    void ClickRateGiftBox();
    void ClickCloseGiftBox();

    Node* giftObject = nullptr;
    Node* thankyouObject = nullptr;

private:
    void _payGift();
    bool _payPending = false;
    TimerId _payTimer = 0, _closeTimer = 0;
};

}  // namespace tw
