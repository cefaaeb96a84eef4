/*
 * Offers reward calls that compile with or without the rewards sources. When all five are found,
 * each call forwards to its rewards class; otherwise stubs with the same signatures do nothing or
 * return false.
 */
#include "menus/TitleRewards.h"

#if __has_include("rewards/AdsManager.cpp") && __has_include("rewards/NotificationRewardUI.cpp") && \
    __has_include("rewards/RubiesPanel.cpp") && __has_include("rewards/FreeRubyPanelHandler.cpp") && \
    __has_include("rewards/GiftBoxHandler.cpp")
#include "rewards/AdsManager.h"
#include "rewards/FreeRubyPanelHandler.h"
#include "rewards/GiftBoxHandler.h"
#include "rewards/NotificationRewardUI.h"
#include "rewards/RubiesPanel.h"
// The test looks for the .cpp files because a header alone would compile but leave the calls
// unresolved at link time.
#define TW_TITLE_HAS_REWARDS 1
#endif

namespace tw::titleRewards {

#ifdef TW_TITLE_HAS_REWARDS
bool isAnyRewardVideoReady() { return AdsManager::isAnyRewardVideoReady(); }
void showAnyRewardedVideo() { AdsManager::showAnyRewardedVideo(); }
// True means an open panel was told to close, so the caller can stop there.
bool closeFreeRubyPanelIfOpen() {
    if (!FreeRubyPanelHandler::instance || !FreeRubyPanelHandler::isOpen()) return false;
    FreeRubyPanelHandler::instance->ClickCloseMe();
    return true;
}
bool closeRubiesPanelIfOpen() {
    if (!RubiesPanel::instance || !RubiesPanel::isOpen()) return false;
    RubiesPanel::instance->ClickCloseMe();
    return true;
}
bool showGiftBox() {
    if (!GiftBoxHandler::instance) return false;
    GiftBoxHandler::instance->ClickShowGift();
    return true;
}
void setRewardValue(int value) { NotificationRewardUI::rewardValue = value; }
#else
// False here reads the same as "not ready", "not open" or "no gift box" above, so callers need no
// separate case.
bool isAnyRewardVideoReady() { return false; }
void showAnyRewardedVideo() {}
bool closeFreeRubyPanelIfOpen() { return false; }
bool closeRubiesPanelIfOpen() { return false; }
bool showGiftBox() { return false; }
void setRewardValue(int) {}
#endif

}  // namespace tw::titleRewards
