/*
 * Drives the play scene's buttons, back key and rewards by turning clicks into calls on
 * GameManager, PlaySound, Config and the ad classes. awake() resolves the nodes, binds the
 * handlers and offers the object as receiver of rewards and background events; start() then sets
 * the first look and starts the repeating check for the +15 s button. Rubies are taken through
 * Config::removeRuby() before the paid effect is given. What a video pays depends on rewardedType,
 * which is set when the video is asked for and read when its reward comes in.
 */
#include "play/PlayCanvasHandler.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "board/PicBoard.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "play/GameManager.h"
#include "play/PlaySound.h"
#include "rewards/AdsManager.h"
#include "rewards/FreeRubyPanelHandler.h"
#include "rewards/NotificationRewardUI.h"
#include "rewards/PrimaryAds.h"
#include "rewards/RubiesPanel.h"
#include "state/Config.h"

namespace tw {

TW_REGISTER_CONTROLLER(PlayCanvasHandler);

namespace {

PlaySound* sound() { return PlaySound::instance; }
GameManager* game() { return GameManager::instance; }

// Both video buttons ask this first: the primary provider is used when it has a video, and
// AdsManager's own provider is the fallback.
bool primaryReady() { return PrimaryAds::instance && PrimaryAds::instance->isRewardVideoReady(); }

// A collection is represented by its picture 1: "fruit" would give "pics/fruit/1".
std::string iconOf(const std::string& collection) { return "pics/" + collection + "/1"; }

}  // namespace

void PlayCanvasHandler::awake() {
    _findObjects();
    _bindHandlers();
    // Other code reaches this object through these two interfaces, not through its class:
    // RewardSink for the video rewards, BackgroundListener for the game going out of sight.
    provide<RewardSink>(this);
    provide<BackgroundListener>(this);
}

void PlayCanvasHandler::_findObjects() {
    Scene& s = scene();
    const auto& p = props();
    collectionPanel = s.find("collectionPanel");
    collectionIconBtn = s.find("collectionIconBtn");
    pauseBtn = s.find("pauseBtn");
    closeBtn = s.find("closeBtn");
    reward15sBtn = s.find("reward15sBtn");
    remainTxt = s.find("remainTxt");

    // Both lists are emptied before filling, so that running this again would not append the same
    // buttons and names twice.
    collectionBtns.clear();
    auto names = p.find("collectionBtns");
    if (names != p.end() && names->is_array()) {
        for (const auto& n : *names)
            if (n.is_string())
                if (Node* b = s.find(n.get<std::string>())) collectionBtns.push_back(b);
    } else {
        // The numbering must have no gap: with collectionBtn0, collectionBtn1 and collectionBtn3
        // in the scene, the search stops at 2 and the last button is not picked up.
        for (int i = 0;; ++i) {
            Node* b = s.find(fmt::format("collectionBtn{}", i));
            if (!b) break;
            collectionBtns.push_back(b);
        }
    }

    collectionStrings.clear();
    auto strings = p.find("collectionStrings");
    if (strings != p.end() && strings->is_array()) {
        // An entry that is not a string becomes an empty one instead of being dropped, so the
        // names after it keep their index.
        for (const auto& n : *strings) collectionStrings.push_back(n.is_string() ? n.get<std::string>() : "");
    } else {
        // The buttons already name their collection in their binding.
        for (Node* b : collectionBtns) {
            // The first click argument is the same value ClickSetCollection() receives through
            // stringArg(0), so the name compared when marking is the name the click stores.
            const auto& a = b->onClickArgs();
            collectionStrings.push_back(
                a.is_array() && !a.empty() && a[0].is_string() ? a[0].get<std::string>() : "");
        }
    }
}

void PlayCanvasHandler::_bindHandlers() {
    Scene& s = scene();
    // Wraps a handler that needs nothing from the click event. fn is moved into the stored lambda
    // because the local one ends with this call. ClickSetCollection is bound without it, as it
    // reads the event's argument.
    auto bind = [&s](const char* name, std::function<void()> fn) {
        s.bindHandler(name, [fn = std::move(fn)](const ClickEvent&) { fn(); });
    };
    bind("ClickSearch", [this] { ClickSearch(); });
    bind("ClickRubyBuyBox", [this] { ClickRubyBuyBox(); });
    bind("ClickPause", [this] { ClickPause(); });
    bind("ClickContinue", [this] { ClickContinue(); });
    bind("ClickReward15s", [this] { ClickReward15s(); });
    bind("ClickShowCollectionPanel", [this] { ClickShowCollectionPanel(); });
    bind("ClickCloseCollectionPanel", [this] { ClickCloseCollectionPanel(); });
    s.bindHandler("ClickSetCollection", [this](const ClickEvent& e) { ClickSetCollection(e.stringArg(0)); });
    bind("ClickUseRuby", [this] { ClickUseRuby(); });
    bind("ClickWatchVideo", [this] { ClickWatchVideo(); });
    bind("ClickCloseSaveMe", [this] { ClickCloseSaveMe(); });
    bind("ClickUseRubyForever", [this] { ClickUseRubyForever(); });
    bind("ClickCloseSaveMeForever", [this] { ClickCloseSaveMeForever(); });
    bind("ClickNextLevel", [this] { ClickNextLevel(); });
    bind("ClickReplay", [this] { ClickReplay(); });
    bind("ClickTryAgain", [this] { ClickTryAgain(); });
    bind("ClickTryAgainWithRuby", [this] { ClickTryAgainWithRuby(); });
    bind("ClickBack", [this] { ClickBack(); });
    bind("ClickResetStageAndBack", [this] { ClickResetStageAndBack(); });
    bind("ClickRestart", [this] { ClickRestart(); });
}

// ---- first frame

void PlayCanvasHandler::start() {
    _initCollection(Config::getCurrentCollection());
    const bool battle = Config::isBattleMode();
    // A battle shows the close button in place of the pause button, so exactly one of the two is
    // switched on.
    showNode(pauseBtn, !battle);
    showNode(closeBtn, battle);
    // checkAvailable15sReward() returns early in these same two modes, so the periodic check does
    // not bring the button back.
    if (battle || Config::isComfortableMode()) showNode(reward15sBtn, false);
    // The id is kept so that stopReward15sCheck() can cancel the repeat; 0 stands for no check
    // running.
    _rewardCheck =
        invokeRepeating(kRewardCheckFirst, kRewardCheckPeriod, [this] { checkAvailable15sReward(); });
    updateRemainHelp();
}

void PlayCanvasHandler::update(float) {
    if (engine().input().backPressed()) _onBackKey();
    // An end panel or an offer covers play: the +15 s button must not show behind it.
    if (nodeVisible(reward15sBtn) && _levelEndShowing()) showNode(reward15sBtn, false);
}

void PlayCanvasHandler::onDestroy() { _rewardCheck = 0; }

// ---- hint and rubies

void PlayCanvasHandler::updateRemainHelp() {
    // Integer division shows whole hints only: if a hint cost 5 rubies, a balance of 14 would read
    // 2.
    if (remainTxt) remainTxt->setText(std::to_string(Config::getRuby() / kHintPrice));
}

void PlayCanvasHandler::ClickSearch() {
    // The price is taken before the board is asked. When the balance is too small, the shop opens
    // and the board is left untouched.
    if (!Config::removeRuby(kHintPrice)) {
        ClickRubyBuyBox();
        updateRemainHelp();
        return;
    }
    GameManager* gm = game();
    PicBoard* board = gm ? gm->board() : nullptr;
    // The charge stands only if the board reports that it showed a new hint. A false result or a
    // missing board leads to the refund below, which puts the balance back where it was.
    if (board && board->showHelpSearch()) {
        if (sound()) sound()->playCatchedGold();
        gm->updateRubyGUI();
    } else {
        // No pair held, or the pair already paid for is shown again.
        Config::addRuby(kHintPrice);
    }
    updateRemainHelp();
}

// The mode passed on is 2 from here and 1 when a save-me purchase is refused.
void PlayCanvasHandler::ClickRubyBuyBox() { _showShopRubyPanel(2); }

void PlayCanvasHandler::_showShopRubyPanel(int fromMode) {
    if (game()) game()->showBuyMoreRuby(fromMode);
}

// ---- pause

void PlayCanvasHandler::ClickPause() {
    if (sound()) sound()->playTouch();
    if (game()) game()->pauseGame();
}

void PlayCanvasHandler::ClickContinue() {
    if (sound()) sound()->playTouch();
    if (game()) game()->continueGame();
}

// ---- +15 s

void PlayCanvasHandler::checkAvailable15sReward() {
    if (Config::isBattleMode() || Config::isComfortableMode()) return;
    // Both conditions are evaluated anew at each check, so the button also disappears again once
    // no provider has a video left.
    showNode(reward15sBtn, AdsManager::isAnyRewardVideoReady() && !_levelEndShowing());
}

void PlayCanvasHandler::stopReward15sCheck() {
    // The repeat is cancelled before its id is cleared, since the id is the only handle to it. A
    // second call finds 0 and merely hides the button again.
    if (_rewardCheck) cancelInvoke(_rewardCheck);
    _rewardCheck = 0;
    showNode(reward15sBtn, false);
}

void PlayCanvasHandler::ClickReward15s() {
    // The provider is chosen once and remembered, so the pausing steps below cannot change which
    // one is asked to show its video.
    const bool first = primaryReady();
    if (!first && !AdsManager::isRewardVideoReady()) {
        if (sound()) sound()->playCatchedRock();
        return;
    }
    // Play is held while the video runs, and processRewardedVideo() lets it go on. Stopping the
    // check here makes this a single offer per level, because only start() sets it up.
    if (game()) game()->processPauseGame();
    stopReward15sCheck();
    // Tells processRewardedVideo() to pay through processReward15s() instead of giving the save-me
    // time.
    rewardedType = 1;
    if (first)
        PrimaryAds::instance->showRewardedVideo();
    else
        AdsManager::showRewardedVideo();
}

void PlayCanvasHandler::processReward15s() {
    if (sound()) sound()->playCatchedDiamond();
    if (GameManager* gm = game()) {
        gm->addMoreTime(kRewardSeconds);
        gm->processContinueGame();
    }
}

void PlayCanvasHandler::delayReward15s() {
    if (sound()) sound()->playCatchedDiamond();
    // The time is not added here but handed over through these two values, so both must be set
    // before the panel is shown.
    NotificationRewardUI::rewardValue = kRewardSeconds;
    NotificationRewardUI::rewardType = NotificationRewardUI::kPendingTime15s;
    // Closing the reward panel grants the time.
    if (!NotificationRewardUI::showPanel()) spdlog::warn("PlayCanvasHandler: the scene has no reward panel");
}

// ---- collections

void PlayCanvasHandler::ClickShowCollectionPanel() {
    if (sound()) sound()->playTouch();
    showNode(collectionPanel, true);
}

void PlayCanvasHandler::ClickCloseCollectionPanel() {
    if (sound()) sound()->playTouch();
    showNode(collectionPanel, false);
}

void PlayCanvasHandler::_initCollection(const std::string& collectionName) {
    _markCollection(collectionName);
}

void PlayCanvasHandler::_markCollection(const std::string& collectionName) {
    // Every button is enabled first so that the previous choice can be clicked again; the current
    // one is then disabled, which also marks it.
    for (Node* b : collectionBtns) b->setInteractable(true);
    // Buttons and names are paired by index and the lists may differ in length, so only the common
    // part is compared: 5 buttons with 3 names check the indexes 0 to 2.
    const size_t n = std::min(collectionBtns.size(), collectionStrings.size());
    for (size_t i = 0; i < n; ++i) {
        // The first match ends the search, so if a name occurs twice only the earlier button is
        // marked.
        if (collectionStrings[i] != collectionName) continue;
        collectionBtns[i]->setInteractable(false);
        if (collectionIconBtn) collectionIconBtn->setSprite(iconOf(collectionName));
        return;
    }
    if (collectionIconBtn) collectionIconBtn->setSprite("");
}

void PlayCanvasHandler::ClickSetCollection(const std::string& collectionName) {
    if (sound()) sound()->playTouch();
    // reloadPics() is given no name, so the new collection has to be stored before the board is
    // told to reload.
    Config::setCurrentCollection(collectionName);
    _markCollection(collectionName);
    showNode(collectionPanel, false);
    if (GameManager* gm = game())
        if (PicBoard* board = gm->board()) board->reloadPics();
}

// ---- save-me offers

void PlayCanvasHandler::ClickUseRuby() {
    if (game()) _buySaveMe(kSaveMePrice, &GameManager::closeSaveMePanel);
}

// Both paid offers: refused with the rubies panel when too few, else 30 s more and play on.
void PlayCanvasHandler::_buySaveMe(int price, void (GameManager::*closePanel)()) {
    // Needs a live GameManager: gm is used without a test, and both callers check it first.
    // closePanel selects which of the two offers is closed after payment.
    GameManager* gm = game();
    // On refusal the offer is not closed here, so the player can still use it after getting more
    // rubies.
    if (!Config::removeRuby(price)) {
        if (sound()) sound()->playCatchedRock();
        gm->showBuyMoreRuby(1);
        return;
    }
    if (sound()) sound()->playCatchedDiamond();
    // The extra seconds go in before play resumes, so the countdown does not start again from the
    // value that led to the offer.
    gm->addMoreTime(kSaveMeSeconds);
    gm->processContinueGame();
    (gm->*closePanel)();
    gm->setEverPause(true);
    updateRemainHelp();
    gm->updateRubyGUI();
}

void PlayCanvasHandler::ClickWatchVideo() {
    const bool first = primaryReady();
    if (!first && !AdsManager::isRewardVideoReady()) {
        if (sound()) sound()->playCatchedRock();
        return;
    }
    // rewardedType outlives a video, so it is set explicitly: a 1 or 2 left from an earlier
    // request would pay the +15 s or rubies instead of the save-me time.
    rewardedType = 0;
    if (GameManager* gm = game()) {
        gm->setEverPause(true);
        gm->processPauseGame();
    }
    if (first)
        PrimaryAds::instance->showRewardedVideo();
    else
        AdsManager::showRewardedVideo();
}

void PlayCanvasHandler::processRewardedVideo() {
    GameManager* gm = game();
    if (!gm) return;
    if (rewardedType == kRewardRubies) {
        // Play stays paused behind the rubies panel, which shows the new count.
        rewardedType = 0;
        // The stored count changes before the displays are refreshed: with 4 rubies, kVideoRubies
        // makes it 6, and then the play screen, the hint count and the rubies panel are updated.
        Config::addRuby(kVideoRubies);
        if (sound()) sound()->playCatchedDiamond();
        gm->updateRubyGUI();
        updateRemainHelp();
        if (RubiesPanel::instance) RubiesPanel::instance->updateRubyGUI();
        NotificationRewardUI::rewardValue = kVideoRubies;
        // The rubies are already added at this point, so the type must not stay at
        // kPendingTime15s, which would grant time when the panel closes.
        NotificationRewardUI::rewardType = 0;
        NotificationRewardUI::showPanel();
        return;
    }
    gm->processContinueGame();
    // The early return keeps the two time rewards apart: the +15 s video adds kRewardSeconds and
    // never reaches the kSaveMeSeconds below.
    if (rewardedType == 1) {
        processReward15s();
        return;
    }
    if (sound()) sound()->playCatchedDiamond();
    gm->addMoreTime(kSaveMeSeconds);
    gm->processContinueGame();
    gm->closeSaveMePanel();
}

void PlayCanvasHandler::ClickCloseSaveMe() {
    if (GameManager* gm = game()) {
        // Declining closes the offer first and then lets outOfTime() take over; no rubies or
        // seconds change here.
        gm->closeSaveMePanel();
        gm->outOfTime(false, false);
    }
}

void PlayCanvasHandler::ClickUseRubyForever() {
    // The price comes from the same index and formula that SaveMeForeverUI uses for its text, so
    // the amount charged matches the amount shown.
    if (GameManager* gm = game())
        _buySaveMe(levelEnd::saveMeForeverPrice(gm->getSaveMeForeverIndex()),
                   &GameManager::closeSaveMeForeverPanel);
}

void PlayCanvasHandler::ClickCloseSaveMeForever() {
    if (GameManager* gm = game()) {
        gm->closeSaveMeForeverPanel();
        gm->outOfTime(false, false);
    }
}

// ---- buttons of the ended level

// After a win the stored level is already the next one.
void PlayCanvasHandler::ClickNextLevel() { Config::reloadLevel(); }

void PlayCanvasHandler::ClickReplay() { Config::reloadLevel(); }

void PlayCanvasHandler::ClickTryAgain() {
    if (sound()) sound()->playTouch();
    // The time scale belongs to the engine and not to the scene, so it is put back to 1 before the
    // level loads.
    engine().setTimeScale(1);
    Config::reloadLevel();
}

void PlayCanvasHandler::ClickTryAgainWithRuby() {
    // Unlike the save-me offers, a balance that is too small only gives a sound here; no shop
    // opens and the level is not reloaded.
    if (!Config::removeRuby(kTryAgainPrice)) {
        if (sound()) sound()->playCatchedRock();
        return;
    }
    if (sound()) sound()->playTouch();
    engine().setTimeScale(1);
    Config::reloadLevel();
}

void PlayCanvasHandler::ClickBack() {
    if (sound()) sound()->playTouch();
    // Leaving a battle ends it as if its time had run out: it is recorded and uploaded as a loss
    // or a win like any other, and the result panel leads on.
    if (GameManager* gm = game(); gm && Config::isBattleMode() && !gm->isBattleEnded()) {
        gm->leaveBattle();
        return;
    }
    engine().setTimeScale(1);
    // In battle mode this point is reached only when the battle has already ended or there is no
    // GameManager. A battle leads back to "Battle", a normal level to "Title".
    Config::loadScene(Config::isBattleMode() ? "Battle" : "Title");
}

void PlayCanvasHandler::ClickResetStageAndBack() {
    engine().setTimeScale(1);
    Config::loadScene("Title");
}

void PlayCanvasHandler::ClickRestart() {
    if (sound()) sound()->playTouch();
    engine().setTimeScale(1);
}

// ---- back key

bool PlayCanvasHandler::_levelEndShowing() const {
    // Without a GameManager the answer is false, which callers read as no end panel or offer being
    // in the way.
    GameManager* gm = game();
    return gm && (nodeVisible(gm->winPanel) || nodeVisible(gm->failPanel) || nodeVisible(gm->saveMePanel) ||
                  nodeVisible(gm->saveMeForeverPanel) || nodeVisible(gm->BattleEndUI));
}

void PlayCanvasHandler::_onBackKey() {
    // Each branch deals with one panel and returns, so one press takes one step. With the rubies
    // panel open over the pause panel, the first press closes the rubies panel and the next one
    // continues the game.
    GameManager* gm = game();
    // The collection panel lies above everything the order below names.
    if (nodeVisible(collectionPanel)) {
        ClickCloseCollectionPanel();
        return;
    }
    if (FreeRubyPanelHandler::isOpen()) {
        FreeRubyPanelHandler::instance->ClickCloseMe();
        return;
    }
    // Fallback for a visible panel node that isOpen() did not report: it is hidden directly, as
    // its controller's ClickCloseMe() was not used.
    if (gm && nodeVisible(gm->freeRubyPanel)) {
        gm->freeRubyPanel->setActive(false);
        return;
    }
    if (RubiesPanel::isOpen()) {
        RubiesPanel::instance->ClickCloseMe();
        return;
    }
    if (gm && nodeVisible(gm->buyMoreRubyPanel)) {
        gm->buyMoreRubyPanel->setActive(false);
        // Hiding the node directly skips RubiesPanel's own closing call, so the manager is told
        // here that the panel is gone.
        gm->onBuyMoreRubyClosed();
        return;
    }
    if (gm && nodeVisible(gm->pausedPanel)) {
        gm->continueGame();
        return;
    }
    // An ended level or an open offer is left only through its own buttons: pausing and
    // continuing there would restart the countdown under the panel.
    if (_levelEndShowing()) return;
    ClickPause();
}

void PlayCanvasHandler::onGoToBackground() {
    // As the back key pauses a running level, without the touch sound nobody would hear; a
    // level already held (a panel, an offer, its end) stays as it is.
    GameManager* gm = game();
    if (!gm || gm->isPausingGame || _levelEndShowing()) return;
    gm->pauseGame();
}

}  // namespace tw
