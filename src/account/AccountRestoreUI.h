#pragma once
#include "engine/SingleInstance.h"

namespace tw {

// The choice box after a login or registration whose answer carries the server's progress:
// take the server's rubies, or send the device's progress. Binds "AccountRestoreUI.ClickUseServer"
// and "AccountRestoreUI.ClickUserLocal"; stays open until one is picked.
class AccountRestoreUI : public SingleInstance<AccountRestoreUI> {
public:
    void awake() override;

    void ClickUseServer();
    void ClickUserLocal();

    // Tells the account client to open this scene's choice box (touch sound, then the box).
    static void registerChoiceView();
};

}  // namespace tw
