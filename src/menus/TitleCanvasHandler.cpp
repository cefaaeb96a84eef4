/*
 * Runs the title screen: it finds the scene's panels, labels and buttons by name, binds the click
 * handlers and fills the first frame. Clicks mostly show or hide a panel, change Config or the
 * sound switches, and then refresh the labels that depend on them. awake() has to finish before
 * start(), which uses the node pointers found there. The back key takes a separate path that
 * closes one layer per press and opens the quit panel when no layer handles it.
 */
#include "menus/TitleCanvasHandler.h"

#include <functional>
#include <string>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/Services.h"
#include "lang/LanguagePanelGUI.h"
#include "menus/GUISound.h"
#include "menus/HelpUI.h"
#include "menus/LevelPicker.h"
#include "menus/MenuSounds.h"
#include "menus/QuitUI.h"
#include "menus/SettingUI.h"
#include "menus/TitleBackKeyPanel.h"
#include "rewards/AdsManager.h"
#include "rewards/FreeRubyPanelHandler.h"
#include "rewards/GiftBoxHandler.h"
#include "rewards/NotificationRewardUI.h"
#include "rewards/RubiesPanel.h"
#include "state/Config.h"

namespace tw {
namespace {

void openLink(const std::string& url) {
    // Without a device service the link is silently ignored.
    if (Services::device) Services::device->openUrl(url);
}

}  // namespace

TW_REGISTER_CONTROLLER(TitleCanvasHandler);

void TitleCanvasHandler::awake() {
    provide<RewardSink>(this);
    provide<RubyView>(this);
    provide<TitleRewards>(this);
    provide<RewardPanelHost>(this);
    Config::initGameMode();
    // Menus run on game-time timers; a scene left while paused must not freeze them.
    engine().setTimeScale(1);
    // The pointers stored here are what the handlers bound next work on when a click arrives.
    _findObjects();
    _bindHandlers();
}

void TitleCanvasHandler::_findObjects() {
    Scene& s = scene();
    tgSound = s.find("tgSound");
    tgMusic = s.find("tgMusic");
    // Names count from zero, so toggles[0] is "toggle0"; that index is also the difficulty number
    // the toggle stands for.
    for (size_t i = 0; i < toggles.size(); ++i) toggles[i] = s.find("toggle" + std::to_string(i));
    rubyTotalTxt = s.find("rubyTotalTxt");
    rubyTotalTxt1 = s.find("rubyTotalTxt1");
    for (size_t i = 0; i < scoreLevels.size(); ++i) scoreLevels[i] = s.find("scoreLevel" + std::to_string(i));
    settingPanel = s.find("settingPanel");
    helpPanel = s.find("helpPanel");
    quitPanel = s.find("quitPanel");
    accountPanel = s.find("accountPanel");
    buyMoreRubyPanel = s.find("buyMoreRubyPanel");
    giftBoxPanel = s.find("giftBoxPanel");
    rewardNotificationPanel = s.find("rewardNotificationPanel");
    giftBoxButton = s.find("giftBoxButton");
    rewardedVideoButton = s.find("rewardedVideoButton");
    accountButton = s.find("accountButton");
}

void TitleCanvasHandler::_bindHandlers() {
    Scene& s = scene();
    s.bindHandler("ClickStart", [this](const ClickEvent& e) { ClickStart(e.intArg(0)); });
    s.bindHandler("ClickActivateToggle", [this](const ClickEvent& e) { ClickActivateToggle(e.intArg(0)); });
    s.bindHandler("ClickShowSetting", [this](const ClickEvent&) { ClickShowSetting(); });
    s.bindHandler("ClickCloseSetting", [this](const ClickEvent&) { ClickCloseSetting(); });
    // The sender is passed on because its own on/off state decides which way the switch goes.
    s.bindHandler("ClickToggleSound", [this](const ClickEvent& e) {
        if (e.sender) ClickToggleSound(*e.sender);
    });
    s.bindHandler("ClickToggleMusic", [this](const ClickEvent& e) {
        if (e.sender) ClickToggleMusic(*e.sender);
    });
    s.bindHandler("ClickChooseLevel", [this](const ClickEvent& e) { ClickChooseLevel(e.intArg(0, 1)); });
    s.bindHandler("ClickShowHelp", [this](const ClickEvent&) { ClickShowHelp(); });
    s.bindHandler("ClickShowAccountPanel", [this](const ClickEvent&) { ClickShowAccountPanel(); });
    s.bindHandler("ClickShowBuyRubyPanel", [this](const ClickEvent&) { ClickShowBuyRubyPanel(); });
    s.bindHandler("ClickShowGift", [this](const ClickEvent&) { ClickShowGift(); });
    s.bindHandler("ClickShareFacebook", [this](const ClickEvent&) { ClickShareFacebook(); });
    s.bindHandler("ClickRateUs", [this](const ClickEvent&) { ClickRateUs(); });
    s.bindHandler("ClickRewardVideo", [this](const ClickEvent&) { ClickRewardVideo(); });
    s.bindHandler("ClickShowQuit", [this](const ClickEvent&) { ClickShowQuit(); });
}

// The first frame, in its fixed order.
void TitleCanvasHandler::start() {
    // GUISound::awake only reads the switches, so the title music has to be started here; it stays
    // silent when music is switched off.
    if (GUISound::instance) GUISound::instance->playBgMusic();
    updateUIRuby();
    updateUIScoreLevel();
    // The two toggles are drawn from the switches GUISound has loaded, so they match the stored
    // choice from the first frame.
    if (GUISound* sound = GUISound::instance) {
        if (tgSound) tgSound->setIsOn(sound->getIsSoundOn());
        if (tgMusic) tgMusic->setIsOn(sound->getIsMusicOn());
    }
    _setDifficultyToggles();
    if (giftBoxButton) giftBoxButton->setActive(Config::getIsRateForGift());
    // Accounts live in a panel of their own; the button shows only where the scene has one.
    if (accountButton) accountButton->setActive(accountPanel != nullptr);
    // The button starts hidden and appears only once the repeating check finds a video ready.
    if (rewardedVideoButton) rewardedVideoButton->setActive(false);
    _videoCheck = invokeRepeating(1.0f, 1.0f, [this] { _checkRewardedVideo(); });
}

void TitleCanvasHandler::_checkRewardedVideo() {
    if (AdsManager::isAnyRewardVideoReady()) {
        if (rewardedVideoButton) rewardedVideoButton->setActive(true);
        // Once a video is ready the check ends itself, so it cannot hide the button again.
        cancelInvoke(_videoCheck);
        _videoCheck = 0;
    } else if (rewardedVideoButton) {
        rewardedVideoButton->setActive(false);
    }
}

void TitleCanvasHandler::update(float) {
    if (engine().input().backPressed()) _onBackKey();
}

// Panels that open above the fixed order's ones; the back key closes the topmost of them first.
bool TitleCanvasHandler::_closeTopOverlay() {
    // Pairs a panel with its way of closing. The close functions use their node without a null
    // check, so they may run only for the entry that the loop below has found visible.
    struct Overlay {
        Node* node;
        std::function<void()> close;
    };
    Scene& s = scene();
    Node* picker = s.find("levelPickerPanel");
    Node* lang = s.find("langOptionPanel");
    Node* battleMode = s.find("battleModePanel");
    const Overlay overlays[] = {
        {battleMode,
         [battleMode] {
             // A panel with its own controller is closed through it, so that whatever the
             // controller does on closing still happens. Plain hiding is the fallback for a panel
             // without one; the entries below follow the same pattern.
             if (auto* panel = battleMode->controller<TitleBackKeyPanel>())
                 panel->backKey();
             else
                 showNode(battleMode, false);
         }},
        {helpPanel,
         [this] {
             if (HelpUI* help = helpPanel->controller<HelpUI>())
                 help->clickClose();
             else
                 showNode(helpPanel, false);
         }},
        {picker,
         [picker] {
             if (LevelPicker* lp = picker->controller<LevelPicker>())
                 lp->ClickClose();
             else
                 showNode(picker, false);
         }},
        {lang,
         [lang] {
             if (LanguagePanelGUI* gui = lang->controller<LanguagePanelGUI>())
                 gui->ClickCloseMe();
             else
                 showNode(lang, false);
         }},
        {giftBoxPanel,
         [this] {
             if (GiftBoxHandler::instance)
                 GiftBoxHandler::instance->ClickCloseGiftBox();
             else
                 showNode(giftBoxPanel, false);
         }},
        {rewardNotificationPanel,
         [this] {
             if (NotificationRewardUI::instance)
                 NotificationRewardUI::instance->ClickCloseMe();
             else
                 showNode(rewardNotificationPanel, false);
         }},
    };
    const Overlay* top = nullptr;
    // The visible panel with the highest raisedAt wins, whatever its place in the array. With help
    // raised at 5 and the picker at 8, this press closes the picker and the next one closes help.
    // On a tie the earlier entry stays, because the comparison is strict.
    for (const Overlay& o : overlays)
        if (nodeVisible(o.node) && (!top || o.node->raisedAt() > top->node->raisedAt())) top = &o;
    if (!top) return false;
    top->close();
    return true;
}

// Each branch returns after handling the key, so one press never closes two layers. The order of
// the checks is the priority: overlays, the two ruby panels, settings, quit, account. A new panel
// has to be placed according to what it may cover.
void TitleCanvasHandler::_onBackKey() {
    if (_closeTopOverlay()) return;
    if (FreeRubyPanelHandler::instance && FreeRubyPanelHandler::isOpen()) {
        FreeRubyPanelHandler::instance->ClickCloseMe();
        return;
    }
    if (RubiesPanel::instance && RubiesPanel::isOpen()) {
        RubiesPanel::instance->ClickCloseMe();
        return;
    }
    if (nodeVisible(settingPanel)) {
        showNode(settingPanel, false);
        menuSound::touch();
        return;
    }
    if (nodeVisible(quitPanel)) {
        // Back on the quit panel means staying in the game, so pressing the key twice on a bare
        // title opens the panel and closes it again.
        if (QuitUI::instance)
            QuitUI::instance->ClickContinueGame();
        else
            showNode(quitPanel, false);
        return;
    }
    if (_closeAccountPanel()) return;
    ClickShowQuit();
}

// The account panel lies beneath every other panel, its avatar list and choice box on it. The
// panel's own close buttons only hide it with the touch sound, so the key does the same.
bool TitleCanvasHandler::_closeAccountPanel() {
    // False tells _onBackKey that nothing was handled here, and it goes on to open the quit panel.
    if (!nodeVisible(accountPanel)) return false;
    Scene& s = scene();
    // The server-data choice decides which progress is kept: only its buttons answer it.
    if (nodeVisible(s.find("optionBox"))) return true;
    Node* avatars = s.find("avatarOptionPanel");
    // With the avatar list open only the list closes, and the account panel needs a second press.
    showNode(nodeVisible(avatars) ? avatars : accountPanel, false);
    menuSound::touch();
    return true;
}

void TitleCanvasHandler::ClickShowQuit() {
    showNode(quitPanel, true);
    menuSound::catchedRock();
}

void TitleCanvasHandler::ClickStart(int assignGameMode) {
    // The mode has to be set before the scene loads, since controllers there may read
    // Config::gameMode as they start.
    Config::setGameMode(assignGameMode);
    menuSound::touch();
    engine().loadScene("Main");
}

// Makes the toggles act as one group. For num 1, toggle1 goes on, the others go off and difficulty
// 1 is set, even if the scene has no toggle1 node. A num outside the array leaves the difficulty
// unchanged but turns the toggles off. The tick sounds only while the settings panel is visible.
void TitleCanvasHandler::ClickActivateToggle(int num) {
    if (nodeVisible(settingPanel)) menuSound::timeTick();
    for (size_t i = 0; i < toggles.size(); ++i) {
        if (static_cast<int>(i) == num) {
            Config::setGameDifficulty(num);
            if (toggles[i]) toggles[i]->setIsOn(true);
        } else if (toggles[i]) {
            toggles[i]->setIsOn(false);
        }
    }
}

// Draws the toggles from Config without writing to it or playing a sound, unlike
// ClickActivateToggle.
void TitleCanvasHandler::_setDifficultyToggles() {
    for (size_t i = 0; i < toggles.size(); ++i)
        if (toggles[i]) toggles[i]->setIsOn(static_cast<int>(i) == Config::gameDifficulty);
}

void TitleCanvasHandler::ClickShowSetting() {
    menuSound::touch();
    showNode(settingPanel, true);
    // The toggles and the language name are redrawn on each opening, so the panel shows the
    // current values and not those of its last visit.
    _setDifficultyToggles();
    if (SettingUI::instance) SettingUI::instance->updateCurrentLangCode();
}

void TitleCanvasHandler::ClickCloseSetting() {
    showNode(settingPanel, false);
    // The score labels depend on the difficulty, which may have been changed while the panel was
    // open.
    updateUIScoreLevel();
    menuSound::touch();
}

void TitleCanvasHandler::ClickToggleSound(Node& g) {
    GUISound* sound = GUISound::instance;
    if (!sound) return;
    if (g.isOn())
        sound->turnOnSound();
    else
        sound->turnOffSound();
}

void TitleCanvasHandler::ClickToggleMusic(Node& g) {
    GUISound* sound = GUISound::instance;
    if (!sound) return;
    // The state is read from the toggle and not flipped here, so it must already hold the new
    // value when the click arrives. Turning music on also starts the title track at once.
    if (g.isOn())
        sound->turnOnMusic();
    else
        sound->turnOffMusic();
}

void TitleCanvasHandler::ClickChooseLevel(int level) { Config::setCurrentLevel(level); }

void TitleCanvasHandler::ClickShowHelp() {
    menuSound::touch();
    showNode(helpPanel, true);
}

void TitleCanvasHandler::ClickShowAccountPanel() {
    menuSound::touch();
    showNode(accountPanel, true);
}

void TitleCanvasHandler::ClickShowBuyRubyPanel() {
    menuSound::touch();
    showNode(buyMoreRubyPanel, true);
}

void TitleCanvasHandler::ClickShowGift() {
    // The gift handler plays the touch sound itself, so this path returns before the one below;
    // otherwise it would sound twice.
    if (GiftBoxHandler::instance) {
        GiftBoxHandler::instance->ClickShowGift();  // with its touch sound
        return;
    }
    menuSound::touch();
    showNode(giftBoxPanel, true);
}

void TitleCanvasHandler::hideGiftButton() {
    if (giftBoxButton) giftBoxButton->setActive(false);
}

void TitleCanvasHandler::ClickShareFacebook() {
    if (Services::device) Services::device->shareLink(Config::facebookShareURL());
}

void TitleCanvasHandler::ClickRateUs() { openLink(Config::rateURL()); }

void TitleCanvasHandler::ClickRewardVideo() {
    AdsManager::showAnyRewardedVideo();
    // The button is hidden as soon as a video is requested, without waiting for its outcome.
    if (rewardedVideoButton) rewardedVideoButton->setActive(false);
}

void TitleCanvasHandler::RewardMe() {
    // The rubies are added before the panel is shown, because showing it also redraws the totals.
    // rewardValue is likewise set first, so the amount is in place when the panel opens.
    Config::addRuby(kVideoRubies);
    NotificationRewardUI::rewardValue = kVideoRubies;
    showRewardNotificationPanel();
}

void TitleCanvasHandler::showRewardNotificationPanel() {
    showNode(rewardNotificationPanel, true);
    updateUIRuby();
    menuSound::catchedDiamond();
}

void TitleCanvasHandler::delayShowRewardPanel() {
    // Only the panel, the totals and the sound are delayed. No rubies are added here, so the
    // caller has to credit them itself.
    invoke(kRewardPanelDelay, [this] { showRewardNotificationPanel(); });
}

void TitleCanvasHandler::updateUIRuby() {
    const std::string text = std::to_string(Config::getRuby());
    if (rubyTotalTxt) rubyTotalTxt->setText(text);
    if (rubyTotalTxt1) rubyTotalTxt1->setText(text);
}

// Shows the level reached in each mode at the current difficulty, so it has to run again after the
// difficulty changes. The array index is the mode number: level 37 in mode 2 puts "37/1000" on
// scoreLevel2.
void TitleCanvasHandler::updateUIScoreLevel() {
    for (size_t mode = 0; mode < scoreLevels.size(); ++mode)
        if (Node* label = scoreLevels[mode])
            label->setText(
                std::to_string(Config::getLevelByGameMode(static_cast<int>(mode), Config::gameDifficulty)) +
                "/1000");
}

}  // namespace tw
