#pragma once

namespace tw {

// A scene that announces rewards on its reward panel (the title, the battle lobby): it opens
// the panel with NotificationRewardUI::rewardValue a moment later.
class RewardPanelHost {
public:
    virtual ~RewardPanelHost() = default;
    virtual void delayShowRewardPanel() = 0;
};

}  // namespace tw
