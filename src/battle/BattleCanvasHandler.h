#pragma once
#include <array>
#include <string>

#include "engine/Node.h"
#include "engine/SingleInstance.h"
#include "engine/Timers.h"
#include "rewards/RewardPanelHost.h"
#include "rewards/RewardSink.h"
#include "rewards/RubyView.h"

namespace tw {

// The battle lobby's controller (BattleCanvasHandler::instance): the weekly cups, rubies and
// the online state, the weekly award paid when the lobby opens, the cups panels, one rewarded
// video per visit, and the back key. Scene objects are found by their names (see
// assets/scenes/Battle.json); a missing one is skipped.
class BattleCanvasHandler : public SingleInstance<BattleCanvasHandler>,
                            public RewardSink,
                            public RubyView,
                            public RewardPanelHost {
public:
    void awake() override;
    void start() override;
    void update(float dt) override;

    // ---- bound to controls
    void ClickRewardVideo();
    void ClickShowBuyRubyPanel();
    // Touch sound; the matching itself belongs to the battle button's own controller.
    void ClickBattle();
    void ClickBack();
    void ClickShowWeeklyCupsPanel();
    void ClickShowRewardInfoPanel();
    void ClickCloseRewardInfoPanel();
    void ClickShowWeeklyRewardPanel();
    void ClickCloseWeeklyRewardPanel();
    void ClickShowLegendPanel();
    void ClickCloseLegendPanel();
    void ClickShowMyCupsPanel();
    void ClickShowPreviousTopCupsPanel();
    void ClickShowRewardValuePanel();
    void ClickCloseRewardValuePanel();

    // ---- called by other parts
    // A rewarded video ended while the lobby is open: 2 rubies and the reward panel.
    void RewardMe();
    void rewardVideo() override { RewardMe(); }
    void showRewardNotificationPanel();
    void delayShowRewardPanel() override;
    void updateRuby();
    void updateRubyGUI() override { updateRuby(); }
    // The free-ruby tasks pay behind the rubies panel; the count here follows when it closes.
    void onRubiesPanelHidden() override { updateRuby(); }
    void setAwardInfo(int rubyNum, int rankVal, const std::string& weekId);
    // The weekly result: a fresh answer with rewards pays them and opens the award panel.
    void _onBattleWeeklyCupsCallback(bool _needUpdate, const std::string& _json);

    static constexpr int kVideoRubies = 2;
    static constexpr float kRewardPanelDelay = 0.5f;
    static constexpr Color kOnlineColor{0, 255, 0, 255};
    static constexpr Color kOfflineColor{255, 0, 0, 255};

    // ---- scene objects (nullptr when the scene lacks them)
    Node* totalCupsTxt = nullptr;
    Node* rubyTxt = nullptr;
    Node* onlineTxt = nullptr;
    Node* introTextOb = nullptr;
    Node* weekcupPanel = nullptr;
    Node* rewardInfoPanel = nullptr;
    Node* weeklyRewardPanel = nullptr;
    Node* legendaryPanel = nullptr;
    Node* rewardValuePanel = nullptr;
    Node* mycupsPanel = nullptr;
    Node* previousTopCupsPanel = nullptr;
    Node* gemsAwardTxt = nullptr;
    Node* rankAwardTxt = nullptr;
    Node* weekIdAwardTxt = nullptr;
    Node* rewardedVideoButton = nullptr;
    Node* rewardNotificationPanel = nullptr;
    Node* buyMoreRubyPanel = nullptr;

    // The back key's order of the lobby's own panels.
    std::array<Node*, 7> backOrder() const {
        return {weekcupPanel, rewardInfoPanel, weeklyRewardPanel, legendaryPanel,
                rewardValuePanel, mycupsPanel, previousTopCupsPanel};
    }
    // Weekly awards paid in this visit (the driver shows it).
    int awardsPaid() const { return _awardsPaid; }

private:
    void _findObjects();
    void _bindHandlers();
    void _showOnline();
    void _checkRewardedVideo();
    void _onBackKey();
    bool _closeRewardsOverlay();
    void _openPanel(Node* panel);
    void _closePanel(Node* panel);

    TimerId _videoCheck = 0;
    int _awardsPaid = 0;
};

}  // namespace tw
