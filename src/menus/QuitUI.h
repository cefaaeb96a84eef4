#pragma once
#include "engine/SingleInstance.h"

namespace tw {

// The quit confirmation panel (QuitUI::instance). Binds "QuitUI.ClickExitGame" and
// "QuitUI.ClickContinueGame".
class QuitUI : public SingleInstance<QuitUI> {
public:
    void awake() override;

    // Quits the app through the device.
    void ClickExitGame();
    // Hides the quit panel; touch sound.
    void ClickContinueGame();
};

}  // namespace tw
