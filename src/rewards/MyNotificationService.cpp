/*
 * Schedules a series of local reminders and pays the rubies promised by the one the player opened.
 * start() looks for an opened notification and, after kScheduleDelay, replaces the pending
 * reminders with a fresh series; each return to the foreground looks for an opened one again. The
 * reward travels as a data string: the series puts it into the notification, openedWith() hands it
 * back and rewardFor() turns it into an amount.
 */
#include "rewards/MyNotificationService.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Services.h"
#include "rewards/NotificationRewardUI.h"
#include "rewards/RewardPanelHost.h"
#include "state/Config.h"

namespace tw {

TW_REGISTER_CONTROLLER(MyNotificationService);

const std::vector<MyNotificationService::Reminder>& MyNotificationService::series() {
    // Delays are in seconds from the moment of scheduling: 28800 is 8 hours, 86400 one day,
    // 1296000 15 days. The last field is what rewardFor() reads, so its amount must agree with the
    // text shown; "reminder" pays nothing.
    static const std::vector<Reminder> s = {
        {28800, "😍FREE +5 Rubies for You!", "FREE +5 to keep playing!", "free_rubies_5"},
        {86400, "Time to Relax!", "😍A lot of levels remain! PLAY NOW!", "reminder"},
        {172800, "+5 Rubies for You!", "Train your brain NOW! Play???", "free_rubies_5"},
        {259200, "+10 Rubies FREE!", "Wow! FREE +10 Rubies! PLAY NOW!", "free_rubies_10"},
        {345600, "FREE +2 Rubies for You!", "FREE +2 to keep playing!", "free_rubies_2"},
        {432000, "+20 Rubies FREE!", "Wow! FREE +20 Rubies! PLAY NOW!", "free_rubies_20"},
        {604800, "Play Time!", "It is time for Connecting! PLAY NOW!", "reminder"},
        {864000, "+10 Rubies FREE!", "Go and collect Rubies! PLAY NOW!", "free_rubies_10"},
        {1296000, "+10 Rubies!", "Get FREE +10 Rubies and PLAY!", "free_rubies_10"},
    };
    return s;
}

int MyNotificationService::rewardFor(const std::string& data) {
    if (data == "free_rubies_2") return 2;
    if (data == "free_rubies_5") return 5;
    if (data == "free_rubies_10") return 10;
    if (data == "free_rubies_20") return 20;
    if (data == "free_rubies_30") return 30;
    // Any other data, "reminder" included, is worth 0, which the caller takes as nothing to pay.
    return 0;
}

void MyNotificationService::awake() {
    // The node has to outlive scene changes, as the delayed scheduling and the foreground listener
    // belong to it.
    engine().keepAcrossScenes(&node());
    provide<ForegroundListener>(this);
}

void MyNotificationService::start() {
    _takeOpenedNotification();
    invoke(kScheduleDelay, [this] { sendScheduleReminders(); });
}

void MyNotificationService::onReturnToForeground() { _takeOpenedNotification(); }

void MyNotificationService::_takeOpenedNotification() {
    Notifications* service = Services::notifications;
    if (!service) return;
    auto opened = service->openedWith();
    if (!opened) return;
    // The same opened notification can be seen at start and again on a later return, so its id is
    // remembered and it pays once.
    if (std::find(_receivedNotifications.begin(), _receivedNotifications.end(), opened->id) !=
        _receivedNotifications.end())
        return;
    _receivedNotifications.push_back(opened->id);
    _dataCallBack = opened->data;
    _processParseNotificationData();
}

void MyNotificationService::_processParseNotificationData() {
    int rubies = rewardFor(_dataCallBack);
    if (rubies <= 0) return;
    // The rubies are added before any panel is asked for, so the payment does not depend on the
    // scene being able to announce it.
    Config::addRuby(rubies);
    spdlog::info("reminder paid {} rubies", rubies);
    _showUIHome(rubies);
}

void MyNotificationService::_showUIHome(int v) {
    // The title and the lobby provide this; the play scene does not, so there the rubies
    // arrive without an announcement.
    RewardPanelHost* host = findInterface<RewardPanelHost>();
    if (!host) return;
    // delayShowRewardPanel() takes no amount, so the value must be in place before the host is
    // called.
    NotificationRewardUI::rewardValue = v;
    host->delayShowRewardPanel();
}

int MyNotificationService::scheduleMessageWithData(double delaySeconds, const std::string& title,
                                                   const std::string& message,
                                                   NotificationColor smallIconColor,
                                                   const std::string& dataCallBack) {
    Notifications* service = Services::notifications;
    if (!service) {
        spdlog::warn("reminders: no notification service");
        return 0;
    }
    LocalNotification n;
    n.id = service->newId();
    n.delaySeconds = delaySeconds;
    n.title = title;
    n.message = message;
    n.ticker = message;
    n.smallIconColor = smallIconColor;
    n.largeIcon = "app_icon";
    n.sound = n.vibrate = n.lights = true;
    n.exact = false;
    n.data = dataCallBack;
    return service->schedule(n);
}

void MyNotificationService::sendScheduleReminders() {
    // Clearing first keeps the series from piling up: without it a second start could leave 18
    // reminders pending instead of 9. It also makes the delays count from this start.
    if (Notifications* service = Services::notifications) service->cancelAll();
    for (const Reminder& r : series())
        scheduleMessageWithData(r.delaySeconds, r.title, r.message, kBellColor, r.data);
}

}  // namespace tw
