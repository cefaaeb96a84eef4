/*
 * Drives the game through its command protocol to check reminder notifications and the rubies they
 * pay. A start puts a series of reminders in place of whatever was pending, and a start or a
 * return through a notification reads its id and data, adds the rubies to the store at once and
 * shows the reward panel about half a second later. The tests step the game with advance and read
 * the results back from the driver's state and store. The player's store lives in dataDir and
 * outlasts a start, so totals add up within a test unless that directory is removed.
 */
#include <string>

#include "TitleFixture.h"
#include "engine/Services.h"
#include "rewards/NotificationRewardUI.h"

namespace tw {

using nlohmann::json;

namespace {
// Adds a start that names the notification it was opened from, and short reads of the pending list
// and the stored rubies.
struct Reminders : TitleFixture {
    // The store in dataDir is left as it is, so a second call in one test carries on with the
    // rubies of the first.
    json startFrom(const json& opened, const std::string& scene = "Title") {
        json a = send({{"cmd", "start"},
                       {"dataDir", dataDir.string()},
                       {"scene", scene},
                       {"seed", 7},
                       {"openedFromNotification", opened}});
        EXPECT_EQ(a["ok"], true) << a;
        return a;
    }
    json pending() { return state()["notifications"]["pending"]; }
    // The stored count, or the fresh player's when nothing was written yet.
    int rubies() {
        json a = send({{"cmd", "storeGet"}, {"key", "ruby_total"}});
        return a["exists"].get<bool>() ? a["value"].get<int>() : 30;
    }
};
// Must equal the fallback in rubies(): a run that has written no count reports that fallback, and
// the tests compare it with this constant.
const int kStartRubies = 30;
}  // namespace

TEST_F(Reminders, EveryStartReplacesTheSeriesHalfASecondLater) {
    startTitle();
    // Left from an earlier start, as the system's store would still hold it.
    LocalNotification old;
    // This delay is not in the series below, so the old reminder cannot be mistaken for one of the
    // nine.
    old.delaySeconds = 600;
    old.data = "free_rubies_20";
    ASSERT_NE(Services::notifications, nullptr);
    Services::notifications->schedule(old);
    EXPECT_EQ(pending().size(), 1u) << "the series waits half a second";
    // Thirty steps make up the half second. Nine entries afterwards, not ten, show that the old
    // reminder was removed and not just joined by the series.
    advance(30);
    json p = pending();
    ASSERT_EQ(p.size(), 9u) << p;
    // Delays in seconds: 8 hours, then 1, 2, 3, 4, 5, 7, 10 and 15 days. For example, 604800 /
    // 86400 = 7.
    const double delays[] = {28800, 86400, 172800, 259200, 345600, 432000, 604800, 864000, 1296000};
    const char* data[] = {"free_rubies_5",  "reminder", "free_rubies_5",  "free_rubies_10", "free_rubies_2",
                          "free_rubies_20", "reminder", "free_rubies_10", "free_rubies_10"};
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(p[i]["delay"].get<double>(), delays[i]) << i;
        EXPECT_EQ(p[i]["data"], data[i]) << i;
        EXPECT_EQ(p[i]["ticker"], p[i]["message"]) << i;
        EXPECT_EQ(p[i]["exact"], false);
        EXPECT_EQ(p[i]["largeIcon"], "app_icon");
        // The float literal is widened to double for the comparison, so the state has to carry the
        // widened float; a double 0.15 would differ in its last digits and fail.
        EXPECT_EQ(p[i]["smallIconColor"][2].get<double>(), 0.15f);
    }
    EXPECT_EQ(p[0]["title"], "😍FREE +5 Rubies for You!");
    EXPECT_EQ(p[1]["message"], "😍A lot of levels remain! PLAY NOW!");
    EXPECT_EQ(p[3]["title"], "+10 Rubies FREE!");
    EXPECT_EQ(p[3]["message"], "Wow! FREE +10 Rubies! PLAY NOW!");
    EXPECT_EQ(p[8]["message"], "Get FREE +10 Rubies and PLAY!");
    // Counted after the first series is in place. A second cancel and schedule would leave nine
    // entries again, so the list size alone could not reveal it.
    int cancels = state()["notifications"]["cancelAlls"];

    // Scene changes keep the one service: nothing is scheduled again.
    send({{"cmd", "load"}, {"scene", "Battle"}});
    send({{"cmd", "load"}, {"scene", "Title"}});
    // Twice the half second wait, long enough for a second series to appear if a scene load had
    // started one.
    advance(60);
    EXPECT_EQ(pending().size(), 9u);
    EXPECT_EQ(state()["notifications"]["cancelAlls"], cancels);
}

TEST_F(Reminders, OpenedFromReminderFourPaysTenAndAnnouncesThemHalfASecondLater) {
    const struct {
        const char* scene;
        const char* rubyLabel;
    } where[] = {{"Title", "rubyTotalTxt"}, {"Battle", "rubyTxt"}};
    for (const auto& w : where) {
        // Without this the Battle round would begin with the 40 rubies of the Title round and end
        // at 50.
        std::filesystem::remove_all(dataDir);
        startFrom({{"id", 4}, {"data", "free_rubies_10"}}, w.scene);
        // Checked before any step: the pay does not wait for the panel.
        EXPECT_EQ(rubies(), kStartRubies + 10) << w.scene;
        // 28 steps fall just short of the half second and 28 + 4 = 32 just past it, so the panel
        // has to appear between the two checks.
        advance(28);
        EXPECT_FALSE(visible("rewardNotificationPanel")) << w.scene;
        advance(4);
        EXPECT_TRUE(visible("rewardNotificationPanel")) << w.scene;
        EXPECT_EQ(text("rewardedTxt"), "+10") << w.scene;
        EXPECT_EQ(text(w.rubyLabel), std::to_string(kStartRubies + 10)) << w.scene;
    }
}

TEST_F(Reminders, CallbackDataDecidesThePay) {
    // The amount comes from the text, not from the series: 30 pays although no scheduled reminder
    // carries it. Matching is exact, so a missing number, capitals or a trailing space pay
    // nothing.
    const struct {
        const char* data;
        int rubies;
    } cases[] = {{"free_rubies_2", 2},   {"free_rubies_5", 5},  {"free_rubies_20", 20},
                 {"free_rubies_30", 30}, {"reminder", 0},       {"", 0},
                 {"free_rubies_", 0},    {"FREE_RUBIES_10", 0}, {"free_rubies_10 ", 0}};
    for (const auto& c : cases) {
        std::filesystem::remove_all(dataDir);
        startFrom({{"id", 2}, {"data", c.data}});
        // Past the half second, so a panel that is still hidden was not merely late.
        advance(40);
        EXPECT_EQ(rubies(), kStartRubies + c.rubies) << "'" << c.data << "'";
        EXPECT_EQ(visible("rewardNotificationPanel"), c.rubies > 0) << "'" << c.data << "'";
    }
}

TEST_F(Reminders, SameNotificationPaysOncePerRunAndTheSeriesStays) {
    startFrom({{"id", 4}, {"data", "free_rubies_10"}});
    advance(40);
    // Closed so that a visible panel later in the test can only be a new one.
    click("rewardCloseBtn");
    json p = pending();
    ASSERT_EQ(p.size(), 9u);

    // Back to the foreground through the same notification: nothing more.
    json a = send({{"cmd", "foreground"}, {"id", 4}, {"data", "free_rubies_10"}});
    ASSERT_EQ(a["ok"], true) << a;
    advance(40);
    EXPECT_EQ(rubies(), kStartRubies + 10);
    EXPECT_FALSE(visible("rewardNotificationPanel"));
    // Compares the whole list, delays and texts included, not just its size.
    EXPECT_EQ(pending(), p) << "a return does not reschedule";

    // Another one, never scheduled in this run, pays; a plain return pays nothing.
    send({{"cmd", "foreground"}, {"id", 777}, {"data", "free_rubies_5"}});
    // 40 + 5 = 45, paid before any step is taken.
    EXPECT_EQ(rubies(), kStartRubies + 15);
    advance(40);
    EXPECT_EQ(text("rewardedTxt"), "+5");
    send({{"cmd", "foreground"}});
    EXPECT_EQ(rubies(), kStartRubies + 15);

    // A new run forgets what was paid.
    startFrom({{"id", 4}, {"data", "free_rubies_10"}});
    // The store still holds 45, so paying id 4 again gives 55, which is 30 + 25. The memory of
    // paid notifications belongs to the run, not to the store.
    EXPECT_EQ(rubies(), kStartRubies + 25);
}

TEST_F(Reminders, PlaySceneAndLobbyPayWithoutAPanelOfTheirOwn) {
    // A static value that an earlier test in the same process may have left set; the check for 0
    // below needs a known start.
    NotificationRewardUI::rewardValue = 0;
    startTitle();
    advance(40);
    send({{"cmd", "load"}, {"scene", "Main"}});
    send({{"cmd", "foreground"}, {"id", 6}, {"data", "free_rubies_20"}});
    advance(40);
    EXPECT_EQ(rubies(), kStartRubies + 20);
    EXPECT_FALSE(visible("rewardNotificationPanel"));
    EXPECT_EQ(NotificationRewardUI::rewardValue, 0) << "no announcement in play";

    // The battle lobby announces them on its own reward panel.
    send({{"cmd", "load"}, {"scene", "Battle"}});
    send({{"cmd", "foreground"}, {"id", 9}, {"data", "free_rubies_10"}});
    advance(40);
    EXPECT_EQ(rubies(), kStartRubies + 30);
    EXPECT_TRUE(visible("rewardNotificationPanel"));
    // The total has grown by 30 since the start, but the panel names the last 10; the 20 paid in
    // the play scene are not announced late.
    EXPECT_EQ(text("rewardedTxt"), "+10");
}

TEST_F(Reminders, BadNotificationInputIsRefusedOrPaysNothing) {
    // Raw lines with an id of the wrong type, no data, an id beyond the 32-bit range and a value
    // that is not an object. The start is refused in all four cases, and a proper start still
    // works afterwards.
    for (const char* bad : {R"({"cmd":"start","openedFromNotification":{"id":"4","data":"x"}})",
                            R"({"cmd":"start","openedFromNotification":{"id":4}})",
                            R"({"cmd":"start","openedFromNotification":{"id":99999999999,"data":"x"}})",
                            R"({"cmd":"start","openedFromNotification":7})"}) {
        json r = sendLine(bad);
        EXPECT_EQ(r["ok"], false) << bad;
    }
    startTitle();
    // A return needs both id and data, with an integer id; a return with neither is the plain one
    // used above.
    for (const char* bad :
         {R"({"cmd":"foreground","id":4})", R"({"cmd":"foreground","data":"free_rubies_10"})",
          R"({"cmd":"foreground","id":[4],"data":"free_rubies_10"})"}) {
        json r = sendLine(bad);
        EXPECT_EQ(r["ok"], false) << bad;
    }
    // 10 kB of data, an id that was never scheduled, a negative id: logged as nothing to pay.
    send({{"cmd", "foreground"}, {"id", -3}, {"data", std::string(10240, 'x')}});
    // Ten thousand digits fit no integer type, and the balance below must still be the starting
    // one.
    send({{"cmd", "foreground"}, {"id", 123456}, {"data", "free_rubies_" + std::string(10000, '9')}});
    advance(40);
    EXPECT_EQ(rubies(), kStartRubies);
    EXPECT_FALSE(visible("rewardNotificationPanel"));
}

}  // namespace tw
