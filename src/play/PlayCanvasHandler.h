#pragma once
#include <string>
#include <vector>

#include "board/rules/LevelEndRules.h"
#include "engine/AppForeground.h"
#include "engine/Node.h"
#include "engine/SingleInstance.h"
#include "engine/Timers.h"
#include "rewards/RewardSink.h"

namespace tw {

class GameManager;

// The play screen's controls around the board (PlayCanvasHandler::instance): pause and close,
// the hint paid with rubies, the +15 s rewarded video, the picture collections, the back key,
// and the handlers of the save-me offers and of the end panels. Scene objects are found by
// name (assets/scenes/panels/main_controls.json, main_collection.json); a missing one is
// skipped. Props: "collectionBtns" (button names; default "collectionBtn0", "collectionBtn1", …
// while they exist), "collectionStrings" (the collection names in the order of the buttons;
// default: each button's "ClickSetCollection" argument).
class PlayCanvasHandler : public SingleInstance<PlayCanvasHandler>, public RewardSink, public BackgroundListener {
public:
    // Prices and gains.
    static constexpr int kHintPrice = levelEnd::kHintPrice;
    static constexpr int kSaveMePrice = levelEnd::kSaveMePrice;
    static constexpr int kTryAgainPrice = levelEnd::kTryAgainPrice;
    static constexpr int kSaveMeSeconds = levelEnd::kSaveMeSeconds;
    static constexpr int kRewardSeconds = levelEnd::kRewardSeconds;
    // rewardedType of a video asked for by the rubies panel, and what it pays.
    static constexpr int kRewardRubies = 2;
    static constexpr int kVideoRubies = 2;
    // The +15 s availability check: first after 30 s, then every 2 s of game time.
    static constexpr float kRewardCheckFirst = 30.0f;
    static constexpr float kRewardCheckPeriod = 2.0f;

    void awake() override;
    void start() override;
    void update(float dt) override;
    void onDestroy() override;

    // ---- hint and rubies
    void updateRemainHelp();
    void ClickSearch();
    void ClickRubyBuyBox();
    void _showShopRubyPanel(int fromMode);

    // ---- pause
    void ClickPause();
    void ClickContinue();

    // ---- +15 s rewarded video
    void checkAvailable15sReward();
    void ClickReward15s();
    void processReward15s() override;
    void delayReward15s();
    // Stops the availability check for the rest of the level and hides the button.
    void stopReward15sCheck();

    // ---- picture collections
    void ClickShowCollectionPanel();
    void ClickCloseCollectionPanel();
    void ClickSetCollection(const std::string& collectionName);
    void _initCollection(const std::string& collectionName);

    // ---- save-me offers
    void ClickUseRuby();
    void ClickWatchVideo();
    // A rewarded video's showing ended while the play scene is open.
    void processRewardedVideo();
    void rewardVideo() override { processRewardedVideo(); }
    // The rubies panel's video: its end pays kVideoRubies instead of time.
    void expectRubiesVideo() override { rewardedType = kRewardRubies; }
    void ClickCloseSaveMe();
    void ClickUseRubyForever();
    void ClickCloseSaveMeForever();

    // ---- buttons of the ended level
    void ClickNextLevel();
    void ClickReplay();
    void ClickTryAgain();
    void ClickTryAgainWithRuby();
    void ClickBack();
    void ClickResetStageAndBack();
    void ClickRestart();

    // The back key: the topmost panel of a fixed order, or the pause panel.
    void _onBackKey();
    // The game went out of sight: a running level pauses.
    void onGoToBackground() override;

    // ---- scene objects (nullptr when the scene lacks them)
    Node* collectionPanel = nullptr;
    std::vector<Node*> collectionBtns;
    std::vector<std::string> collectionStrings;
    Node* collectionIconBtn = nullptr;
    Node* pauseBtn = nullptr;
    Node* closeBtn = nullptr;
    Node* reward15sBtn = nullptr;
    Node* remainTxt = nullptr;
    // What a finished video gives: 0 the save-me's 30 s, 1 the +15 s.
    int rewardedType = 0;

private:
    void _findObjects();
    void _bindHandlers();
    void _markCollection(const std::string& collectionName);
    bool _levelEndShowing() const;
    void _buySaveMe(int price, void (GameManager::*closePanel)());

    TimerId _rewardCheck = 0;
};

}  // namespace tw
