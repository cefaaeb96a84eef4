#pragma once
#include <vector>

#include "engine/Node.h"
#include "engine/SingleInstance.h"
#include "rewards/PanelParts.h"

namespace tw {

// The reward panel (the scene's "rewardNotificationPanel"): "+" and the amount of a reward
// just received, with the icon of its kind; kind 8 is the play scene's pending +15 s, granted
// when the panel closes. Props name its objects: "rewardedTxt" (default "rewardedTxt"),
// "closeText" ("rewardCloseTxt"), "rewardListItems" (icons by kind; index 0: rubies).
// Scene handler: "ClickCloseRewardPanel".
class NotificationRewardUI : public SingleInstance<NotificationRewardUI> {
public:
    static constexpr int kPendingTime15s = 8;

    // Set by every caller before it opens the panel; they outlive scene changes.
    static inline int rewardValue = 0;
    static inline int rewardType = 0;

    void awake() override;
    void start() override;
    void onEnable() override;

    void ClickCloseMe();

    // Opens the scene's reward panel (any scene that includes it); false when it has none.
    static bool showPanel();
    static bool isOpen();

    Node* rewardedTxt = nullptr;
    Node* closeText = nullptr;
    std::vector<Node*> rewardListItems;

private:
    void _onShown();
};

}  // namespace tw
