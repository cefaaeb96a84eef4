#pragma once
#include <cstdint>

#include "engine/Node.h"
#include "engine/SingleInstance.h"

namespace tw {

// The pause panel (the scene's "pausedPanel"): sound and music switches, share and rate.
// Each time the panel shows, the switches take the play-scene sound controller's values.
// Props name its switches: "tgSound" (default "tgSound"), "tgMusic" ("tgMusic").
class PausedHandler : public SingleInstance<PausedHandler> {
public:
    void awake() override;
    void onEnable() override;

    void ClickToggleSound(Node& g);
    void ClickToggleMusic(Node& g);
    void ClickShareFacebook();
    void ClickRateUs();

    // Sets the switches to the sound controller's values.
    void syncSwitches();

    Node* tgSound = nullptr;
    Node* tgMusic = nullptr;

private:
};

}  // namespace tw
