#pragma once
#include "engine/SingleInstance.h"

namespace tw {

// The avatar panel: one button per built-in avatar ("AccountAvatarUI.ClickAvatar" with the
// avatar's number) and a close button ("AccountAvatarUI.ClickCloseMe").
class AccountAvatarUI : public SingleInstance<AccountAvatarUI> {
public:
    void awake() override;

    void ClickAvatar(int aIndex);
    void ClickCloseMe();
};

}  // namespace tw
