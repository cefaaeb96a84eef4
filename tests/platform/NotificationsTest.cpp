/*
 * Checks the notification service that records what it is asked to schedule: which notifications
 * stay pending, how ids are chosen, and which notification the app counts as opened with. The
 * tests look only at the service's own lists and counters, so no delay is ever waited for.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/notify/RecordingNotifications.h"

namespace tw {

TEST(RecordingNotifications, KeepsThePendingOnesUntilCancelled) {
    RecordingNotifications n;
    LocalNotification a;
    a.id = n.newId();
    a.delaySeconds = 28800;
    a.title = "Title";
    a.message = "Message";
    a.smallIconColor = {1, 1, 0.15f, 1};
    a.data = "free_rubies_5";
    EXPECT_EQ(n.schedule(a), a.id);

    LocalNotification b;  // no id: the service picks one
    b.delaySeconds = 60;
    b.message = "Later";
    int bid = n.schedule(b);
    EXPECT_NE(bid, 0);
    EXPECT_NE(bid, a.id);

    ASSERT_EQ(n.pending().size(), 2u);
    EXPECT_EQ(n.pending()[0].data, "free_rubies_5");
    EXPECT_EQ(n.pending()[0].smallIconColor, (NotificationColor{1, 1, 0.15f, 1}));
    // Nothing above set the large icon, so this is the default of LocalNotification or of the
    // service.
    EXPECT_EQ(n.pending()[0].largeIcon, "app_icon");
    EXPECT_EQ(n.pending()[1].ticker, "Later") << "the ticker defaults to the message";

    n.cancelAll();
    EXPECT_TRUE(n.pending().empty());
    EXPECT_EQ(n.cancelAllCount(), 1);
}

TEST(RecordingNotifications, IdsNeverRepeatAndAnIdScheduledTwiceReplaces) {
    RecordingNotifications n;
    std::set<int> ids;
    for (int i = 0; i < 20; ++i) ids.insert(n.newId());
    EXPECT_EQ(ids.size(), 20u);

    LocalNotification chosen;
    chosen.id = 500;  // beyond the allocator: newId must skip past it
    chosen.title = "first";
    n.schedule(chosen);
    chosen.title = "second";
    n.schedule(chosen);
    // Scheduling an id that is already pending replaces the entry, so the list does not grow and
    // the newer title wins.
    ASSERT_EQ(n.pending().size(), 1u);
    EXPECT_EQ(n.pending()[0].title, "second");
    // Had newId() simply counted on from its first twenty ids, it would in time hand out 500 again
    // and so replace a notification of someone else.
    EXPECT_GT(n.newId(), 500);
}

TEST(RecordingNotifications, OpenedWithIsWhatTheTestSets) {
    RecordingNotifications n;
    EXPECT_FALSE(n.openedWith().has_value());
    n.setOpenedWith(OpenedNotification{7, "free_rubies_10"});
    EXPECT_EQ(n.openedWith(), (OpenedNotification{7, "free_rubies_10"}));
    n.setOpenedWith(std::nullopt);
    EXPECT_FALSE(n.openedWith().has_value());
}

}  // namespace tw
