#pragma once
#include <array>
#include <vector>

#include "engine/Node.h"
#include "engine/SingleInstance.h"
#include "engine/Timers.h"
#include "rewards/RewardPanelHost.h"
#include "rewards/RewardSink.h"
#include "rewards/RubyView.h"
#include "rewards/TitleRewards.h"

namespace tw {

// The title scene's controller (TitleCanvasHandler::instance): rubies and the level of each
// solo mode, the play buttons, the settings panel with difficulty and the sound switches, the
// help, quit, account, rubies, gift and reward panels, one rewarded video per visit, and the
// back key. Scene objects are found by their names (see assets/scenes/Title.json); a missing
// one is skipped, so other scenes may carry a reduced set.
class TitleCanvasHandler : public SingleInstance<TitleCanvasHandler>,
                           public RewardSink,
                           public RubyView,
                           public TitleRewards,
                           public RewardPanelHost {
public:
    void awake() override;
    void start() override;
    void update(float dt) override;

    // ---- bound to controls
    void ClickStart(int assignGameMode);
    void ClickActivateToggle(int num);
    void ClickShowSetting();
    void ClickCloseSetting();
    void ClickToggleSound(Node& g);
    void ClickToggleMusic(Node& g);
    void ClickChooseLevel(int level);
    void ClickShowHelp();
    void ClickShowAccountPanel();
    void ClickShowBuyRubyPanel();
    void ClickShowGift();
    void ClickShareFacebook();
    void ClickRateUs();
    void ClickRewardVideo();
    // The quit button: the quit panel, as the back key opens it.
    void ClickShowQuit();

    // ---- called by other parts
    void hideGiftButton() override;
    // A rewarded video ended while the title is open: 2 rubies and the reward panel.
    void RewardMe();
    void rewardVideo() override { RewardMe(); }
    void showRewardNotificationPanel();
    void delayShowRewardPanel() override;
    void updateUIRuby();
    void updateRubyGUI() override { updateUIRuby(); }
    // The free-ruby tasks pay behind the rubies panel; the count here follows when it closes.
    void onRubiesPanelHidden() override { updateUIRuby(); }
    void updateUIScoreLevel();

    // The rubies a finished title video pays, and the delay of delayShowRewardPanel.
    static constexpr int kVideoRubies = 2;
    static constexpr float kRewardPanelDelay = 0.5f;

    // ---- scene objects (nullptr when the scene lacks them)
    Node* tgSound = nullptr;
    Node* tgMusic = nullptr;
    std::array<Node*, 5> toggles{};  // index = difficulty
    Node* rubyTotalTxt = nullptr;
    Node* rubyTotalTxt1 = nullptr;
    std::array<Node*, 3> scoreLevels{};  // scoreLevel0 … scoreLevel2
    Node* settingPanel = nullptr;
    Node* helpPanel = nullptr;
    Node* quitPanel = nullptr;
    Node* accountPanel = nullptr;
    Node* buyMoreRubyPanel = nullptr;
    Node* giftBoxPanel = nullptr;
    Node* rewardNotificationPanel = nullptr;
    Node* giftBoxButton = nullptr;
    Node* rewardedVideoButton = nullptr;
    Node* accountButton = nullptr;

private:
    void _findObjects();
    void _bindHandlers();
    void _setDifficultyToggles();
    void _checkRewardedVideo();
    // The back key: closes the topmost panel of the fixed order, or asks to quit.
    void _onBackKey();
    // Closes the topmost open help, level picker, language, gift or reward panel, if any.
    bool _closeTopOverlay();
    bool _closeAccountPanel();

    TimerId _videoCheck = 0;
};

}  // namespace tw
