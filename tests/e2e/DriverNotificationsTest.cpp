/*
 * Checks that the driver's commands and the in-process notification service work on the same data.
 * The test schedules through Services and reads it back with "state", then sets the opening
 * notification by command and reads that from Services. The fixture alias only gives the test its
 * own suite name.
 */
#include <gtest/gtest.h>

#include "e2e/DriverFixture.h"
#include "engine/Services.h"

namespace tw {

using DriverNotifications = DriverFixture;

TEST_F(DriverNotifications, StateShowsPendingAndTheCommandSetsTheOpeningOne) {
    ASSERT_TRUE(startDrive()["ok"].get<bool>());
    ASSERT_NE(Services::notifications, nullptr);
    // 86400 seconds is one day, so the notification is still pending when the state is read.
    LocalNotification n;
    n.delaySeconds = 86400;
    n.title = "Time to Relax!";
    n.data = "reminder";
    int id = Services::notifications->schedule(n);

    auto state = send({{"cmd", "state"}});
    ASSERT_TRUE(state.contains("notifications")) << state.dump();
    const auto& pending = state["notifications"]["pending"];
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0]["id"], id);
    EXPECT_EQ(pending[0]["data"], "reminder");
    EXPECT_TRUE(state["notifications"]["openedWith"].is_null());

    auto set = send({{"cmd", "notifications"}, {"openedWith", {{"id", 4}, {"data", "free_rubies_10"}}}});
    EXPECT_TRUE(set["ok"].get<bool>()) << set.dump();
    auto opened = Services::notifications->openedWith();
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->id, 4);
    EXPECT_EQ(opened->data, "free_rubies_10");

    // In turn: not an object, an id of the wrong type, and no data.
    for (const char* bad : {R"({"cmd":"notifications","openedWith":5})",
                            R"({"cmd":"notifications","openedWith":{"id":"4","data":"x"}})",
                            R"({"cmd":"notifications","openedWith":{"id":4}})"}) {
        auto r = sendLine(bad);
        EXPECT_FALSE(r["ok"].get<bool>()) << bad;
    }
    EXPECT_EQ(Services::notifications->openedWith()->id, 4) << "a refused command changes nothing";

    // An explicit null clears the value, unlike the malformed ones above.
    send({{"cmd", "notifications"}, {"openedWith", nullptr}});
    EXPECT_FALSE(Services::notifications->openedWith().has_value());
}

}  // namespace tw
