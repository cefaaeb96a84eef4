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

    void showHiddenEffect(WorldPoint pos) { _spawn(hiddenEffect, pos); }
    void showBombBig(WorldPoint pos) { _spawn(bombBigPrefab, pos); }
    void showBombSmall(WorldPoint pos) { _spawn(bombSmallPrefab, pos); }
    void showFocusEffect(WorldPoint pos) { _spawn(focusEffect, pos); }

    std::string bombBigPrefab = "BombBig";
    std::string bombSmallPrefab = "BombSmall";
    std::string focusEffect = "FocusEffect";
    std::string hiddenEffect = "HiddenEffect";

private:
    void _spawn(const std::string& templateName, WorldPoint pos);
};

}  // namespace tw
