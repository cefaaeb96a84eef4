#pragma once
#include <string>

#include "board/BoardTypes.h"
#include "engine/SingleInstance.h"

namespace tw {

// Spawns the play scene's short effects; each copy is destroyed 3 s later.
// Props: template names "bombBigPrefab", "bombSmallPrefab", "focusEffect", "hiddenEffect"
// (defaults "BombBig", "BombSmall", "FocusEffect", "HiddenEffect"); a missing template
// spawns nothing.
class EffectManager : public SingleInstance<EffectManager> {
public:
    static constexpr float kLifetime = 3.0f;

    void awake() override;

    // scale: the board's cells against the layout's, so that an effect keeps its size
    // beside the tiles on a board fitted to a phone.
    void showHiddenEffect(WorldPoint pos, float scale = 1) { _spawn(hiddenEffect, pos, scale); }
    void showBombBig(WorldPoint pos, float scale = 1) { _spawn(bombBigPrefab, pos, scale); }
    void showBombSmall(WorldPoint pos, float scale = 1) { _spawn(bombSmallPrefab, pos, scale); }
    void showFocusEffect(WorldPoint pos, float scale = 1) { _spawn(focusEffect, pos, scale); }

    std::string bombBigPrefab = "BombBig";
    std::string bombSmallPrefab = "BombSmall";
    std::string focusEffect = "FocusEffect";
    std::string hiddenEffect = "HiddenEffect";

private:
    void _spawn(const std::string& templateName, WorldPoint pos, float scale);
};

}  // namespace tw
