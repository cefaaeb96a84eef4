/*
 * Runs the battle lobby: it shows cups, rubies and the online state, opens and closes the panels,
 * and pays weekly awards and rewarded videos. awake finds the scene objects and binds the buttons,
 * and start fills the labels, asks for the weekly result and begins polling for a video. Rubies
 * live in Config, and the label is only a copy, so each payment here is followed by updateRuby.
 * Back presses are read in update and close one thing at a time before the lobby is left.
 */
#include "battle/BattleCanvasHandler.h"

#include <spdlog/spdlog.h>

#include "account/AccountManager.h"
#include "battle/BattleList.h"
#include "battle/BattleSelectModeUI.h"
#include "battle/LobbyAward.h"
#include "battle/LobbyDriverState.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "menus/GUISound.h"
#include "menus/IntegerExtensions.h"
#include "menus/MenuSounds.h"
#include "rewards/AdsManager.h"
#include "rewards/FreeRubyPanelHandler.h"
#include "rewards/NotificationRewardUI.h"
#include "rewards/RubiesPanel.h"
#include "state/Config.h"

namespace tw {

TW_REGISTER_CONTROLLER(BattleCanvasHandler);

void BattleCanvasHandler::awake() {
    registerLobbyDriverState();
    // Offers this controller under its three interfaces, so that other parts can report a video,
    // refresh the ruby count or ask for the reward panel without knowing the lobby's class.
    provide<RewardSink>(this);
    provide<RubyView>(this);
    provide<RewardPanelHost>(this);
    // A battle's result panel leaves play paused; the lobby runs on game-time timers.
    engine().setTimeScale(1);
    _findObjects();
    _bindHandlers();
}

// Missing objects stay null here, so code that uses these pointers directly has to test them
// first.
void BattleCanvasHandler::_findObjects() {
    Scene& s = scene();
    totalCupsTxt = s.find("totalCupsTxt");
    rubyTxt = s.find("rubyTxt");
    onlineTxt = s.find("onlineTxt");
    introTextOb = s.find("introTextOb");
    weekcupPanel = s.find("weekcupPanel");
    rewardInfoPanel = s.find("rewardInfoPanel");
    weeklyRewardPanel = s.find("weeklyRewardPanel");
    legendaryPanel = s.find("legendaryPanel");
    rewardValuePanel = s.find("rewardValuePanel");
    mycupsPanel = s.find("mycupsPanel");
    previousTopCupsPanel = s.find("previousTopCupsPanel");
    gemsAwardTxt = s.find("gemsAwardTxt");
    rankAwardTxt = s.find("rankAwardTxt");
    weekIdAwardTxt = s.find("weekIdAwardTxt");
    rewardedVideoButton = s.find("rewardedVideoButton");
    rewardNotificationPanel = s.find("rewardNotificationPanel");
    buyMoreRubyPanel = s.find("buyMoreRubyPanel");
}

void BattleCanvasHandler::_bindHandlers() {
    Scene& s = scene();
    // Adapts a member function without arguments to a click handler. The stored lambda copies this
    // and fn and leaves out the local s, so nothing in it refers to this function's frame after it
    // returns.
    auto bind = [&s, this](const char* name, void (BattleCanvasHandler::*fn)()) {
        s.bindHandler(name, [this, fn](const ClickEvent&) { (this->*fn)(); });
    };
    bind("ClickRewardVideo", &BattleCanvasHandler::ClickRewardVideo);
    bind("ClickShowBuyRubyPanel", &BattleCanvasHandler::ClickShowBuyRubyPanel);
    bind("ClickBack", &BattleCanvasHandler::ClickBack);
    bind("ClickShowWeeklyCupsPanel", &BattleCanvasHandler::ClickShowWeeklyCupsPanel);
    bind("ClickShowRewardInfoPanel", &BattleCanvasHandler::ClickShowRewardInfoPanel);
    bind("ClickCloseRewardInfoPanel", &BattleCanvasHandler::ClickCloseRewardInfoPanel);
    bind("ClickShowWeeklyRewardPanel", &BattleCanvasHandler::ClickShowWeeklyRewardPanel);
    bind("ClickCloseWeeklyRewardPanel", &BattleCanvasHandler::ClickCloseWeeklyRewardPanel);
    bind("ClickShowLegendPanel", &BattleCanvasHandler::ClickShowLegendPanel);
    bind("ClickCloseLegendPanel", &BattleCanvasHandler::ClickCloseLegendPanel);
    bind("ClickShowMyCupsPanel", &BattleCanvasHandler::ClickShowMyCupsPanel);
    bind("ClickShowPreviousTopCupsPanel", &BattleCanvasHandler::ClickShowPreviousTopCupsPanel);
    bind("ClickShowRewardValuePanel", &BattleCanvasHandler::ClickShowRewardValuePanel);
    bind("ClickCloseRewardValuePanel", &BattleCanvasHandler::ClickCloseRewardValuePanel);
    // The battle button: this touch sound, then the matching of the button's own controller.
    s.bindHandler("ClickBattle", [this](const ClickEvent&) {
        ClickBattle();
        if (BattleSelectModeUI::instance) BattleSelectModeUI::instance->ClickBattle();
    });
}

// The first frame, in its fixed order.
void BattleCanvasHandler::start() {
    if (totalCupsTxt) totalCupsTxt->setText(std::to_string(Config::weeklyCups()));
    if (GUISound::instance) GUISound::instance->playBattleMusic();
    // Entry 0 is the newest battle, so its absence means the history is empty and the intro text
    // is shown instead.
    const bool noHistory = !BattleList::getBattle(0).has_value();
    if (introTextOb) introTextOb->setActive(noHistory);
    if (AccountManager* am = AccountManager::instance) {
        // Set before the request is sent, so that the answer finds its receiver however soon it
        // comes.
        am->onGetBattleResult = [this](bool needUpdate, const std::string& json) {
            _onBattleWeeklyCupsCallback(needUpdate, json);
        };
        am->sendBattleWeeklyCupsResultRequest();
    }
    _showOnline();
    updateRuby();
    if (rewardedVideoButton) rewardedVideoButton->setActive(false);
    // The button starts hidden and the first check comes after one second, so a video that is
    // ready already still shows its button only then.
    _videoCheck = invokeRepeating(1.0f, 1.0f, [this] { _checkRewardedVideo(); });
}

// Reads the connection state once, at start; the label does not follow later changes during the
// visit.
void BattleCanvasHandler::_showOnline() {
    if (!onlineTxt) return;
    const bool online = Config::isConnectedInternet();
    onlineTxt->setText(online ? "Online" : "Offline");
    onlineTxt->setTextColor(online ? kOnlineColor : kOfflineColor);
}

void BattleCanvasHandler::_checkRewardedVideo() {
    if (AdsManager::isAnyRewardVideoReady()) {
        if (rewardedVideoButton) rewardedVideoButton->setActive(true);
        // Once a video is ready the polling ends, so the button stays visible until it is pressed.
        // Zeroing the id marks that no timer is held.
        cancelInvoke(_videoCheck);
        _videoCheck = 0;
    } else if (rewardedVideoButton) {
        rewardedVideoButton->setActive(false);
    }
}

void BattleCanvasHandler::update(float) {
    if (engine().input().backPressed()) _onBackKey();
}

// The matching and the rewards' panels open above the lobby's own; the back key closes them
// first, so that it never leaves the lobby from under a panel the player is looking at.
bool BattleCanvasHandler::_closeRewardsOverlay() {
    // A visible matching panel uses up the key press even while its close button is hidden;
    // returning false there would let the press close a panel underneath or leave the lobby.
    if (BattleSelectModeUI* ui = BattleSelectModeUI::instance) {
        MatchingPanel& m = ui->matching();
        if (nodeVisible(m.matchingPanel)) {
            // As by touch: the matching panel is left only once its close button shows.
            if (nodeVisible(m.closeButton)) ui->ClickCloseMatching();
            return true;
        }
    }
    // Each overlay is closed through its own ClickCloseMe rather than by hiding its node, so
    // whatever that handler does on a touch also happens here. Returning at once limits one press
    // to one overlay.
    if (NotificationRewardUI::isOpen()) {
        NotificationRewardUI::instance->ClickCloseMe();
        return true;
    }
    if (FreeRubyPanelHandler::instance && FreeRubyPanelHandler::isOpen()) {
        FreeRubyPanelHandler::instance->ClickCloseMe();
        return true;
    }
    if (RubiesPanel::instance && RubiesPanel::isOpen()) {
        RubiesPanel::instance->ClickCloseMe();
        return true;
    }
    return false;
}

void BattleCanvasHandler::_onBackKey() {
    if (_closeRewardsOverlay()) return;
    // Closes the first visible panel in backOrder and stops. With the legend and the reward info
    // both open, the first press closes the reward info, the second the legend, and a third goes
    // to the title. Entries may be null, so setActive is called only after nodeVisible has
    // accepted the panel.
    for (Node* panel : backOrder()) {
        if (nodeVisible(panel)) {
            menuSound::touch();
            panel->setActive(false);
            return;
        }
    }
    ClickBack();
}

void BattleCanvasHandler::_openPanel(Node* panel) {
    menuSound::touch();
    showNode(panel, true);
}

void BattleCanvasHandler::_closePanel(Node* panel) {
    menuSound::touch();
    showNode(panel, false);
}

void BattleCanvasHandler::ClickShowBuyRubyPanel() { _openPanel(buyMoreRubyPanel); }
// Only the sound: the "ClickBattle" handler bound above calls this first and then passes the click
// to BattleSelectModeUI.
void BattleCanvasHandler::ClickBattle() { menuSound::touch(); }

void BattleCanvasHandler::ClickBack() {
    menuSound::touch();
    engine().loadScene("Title");
}

void BattleCanvasHandler::ClickShowWeeklyCupsPanel() { _openPanel(weekcupPanel); }
void BattleCanvasHandler::ClickShowRewardInfoPanel() { _openPanel(rewardInfoPanel); }
void BattleCanvasHandler::ClickCloseRewardInfoPanel() { _closePanel(rewardInfoPanel); }
void BattleCanvasHandler::ClickShowWeeklyRewardPanel() { _openPanel(weeklyRewardPanel); }
void BattleCanvasHandler::ClickCloseWeeklyRewardPanel() { _closePanel(weeklyRewardPanel); }
void BattleCanvasHandler::ClickShowLegendPanel() { _openPanel(legendaryPanel); }
void BattleCanvasHandler::ClickCloseLegendPanel() { _closePanel(legendaryPanel); }
void BattleCanvasHandler::ClickShowMyCupsPanel() { _openPanel(mycupsPanel); }
void BattleCanvasHandler::ClickShowPreviousTopCupsPanel() { _openPanel(previousTopCupsPanel); }
void BattleCanvasHandler::ClickCloseRewardValuePanel() { _closePanel(rewardValuePanel); }

// Plays the diamond sound in place of the touch sound of _openPanel, because the panel also opens
// by itself when a weekly award is paid.
void BattleCanvasHandler::ClickShowRewardValuePanel() {
    showNode(rewardValuePanel, true);
    menuSound::catchedDiamond();
}

void BattleCanvasHandler::ClickRewardVideo() {
    // Pays nothing yet: the rubies are added in RewardMe, when the end of the video is reported
    // through rewardVideo.
    AdsManager::showAnyRewardedVideo();
    // The check is not started again: one video per visit.
    if (rewardedVideoButton) rewardedVideoButton->setActive(false);
}

void BattleCanvasHandler::RewardMe() {
    // Both values are set before the panel is shown: the balance because updateRuby reads it back
    // from Config, and rewardValue so that the panel has the amount when it opens. From 10 rubies
    // the label goes to 12.
    Config::addRuby(kVideoRubies);
    NotificationRewardUI::rewardValue = kVideoRubies;
    showRewardNotificationPanel();
}

// Adds no rubies itself; a caller must have paid them already, and this shows the panel and brings
// the count up to date.
void BattleCanvasHandler::showRewardNotificationPanel() {
    showNode(rewardNotificationPanel, true);
    updateRuby();
    menuSound::catchedDiamond();
}

void BattleCanvasHandler::delayShowRewardPanel() {
    // Runs on the controller's timer, and the ruby label is read again when it fires, so payments
    // made during the half second are included.
    invoke(kRewardPanelDelay, [this] { showRewardNotificationPanel(); });
}

void BattleCanvasHandler::updateRuby() {
    if (rubyTxt) rubyTxt->setText(std::to_string(Config::getRuby()));
}

// Only fills in the texts and neither pays nor opens anything; the caller shows the panel
// afterwards.
void BattleCanvasHandler::setAwardInfo(int rubyNum, int rankVal, const std::string& weekId) {
    if (gemsAwardTxt) gemsAwardTxt->setText(std::to_string(rubyNum));
    if (rankAwardTxt) rankAwardTxt->setText(IntegerExtensions::DisplayWithSuffix(rankVal));
    // The week id comes from the server: shown as it is, never as markup.
    if (weekIdAwardTxt) weekIdAwardTxt->setPlainText("[" + weekId + "]");
}

void BattleCanvasHandler::_onBattleWeeklyCupsCallback(bool _needUpdate, const std::string& _json) {
    // A stored answer was paid when it was fresh.
    if (!_needUpdate) return;
    // An answer that yields no award ends here, before any ruby is added or panel opened.
    auto award = LobbyAward::read(_json);
    if (!award) return;
    // Each rank is recorded separately, but the rubies are added once as a sum: ranks 3 and 12
    // with a total of 50 give two recorded awards and a single payment of 50. _awardsPaid then
    // rises by one, as it counts paid answers and not entries.
    for (int rank : award->ranks) Config::addWeeklyCupsAward(rank);
    Config::addRuby(award->total);
    ++_awardsPaid;
    spdlog::info("weekly award: {} rubies for {} entries, last rank {}", award->total, award->ranks.size(),
                 award->rank);
    // The texts are written before the panel opens, so it does not appear with old values. With
    // several entries the panel shows the total of all but only a single rank, award->rank.
    setAwardInfo(award->total, award->rank, award->weekId);
    ClickShowRewardValuePanel();
    updateRuby();
}

}  // namespace tw
