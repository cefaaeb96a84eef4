/*
 * Spawns timed copies of effect templates at world positions, under names that props may override.
 */
#include "board/EffectManager.h"

#include "engine/Node.h"
#include "engine/Scene.h"

namespace tw {

TW_REGISTER_CONTROLLER(EffectManager);

void EffectManager::awake() {
    const auto& p = props();
    bombBigPrefab = p.value("bombBigPrefab", bombBigPrefab);
    bombSmallPrefab = p.value("bombSmallPrefab", bombSmallPrefab);
    focusEffect = p.value("focusEffect", focusEffect);
    hiddenEffect = p.value("hiddenEffect", hiddenEffect);
}

void EffectManager::_spawn(const std::string& templateName, WorldPoint pos, float scale) {
    if (!scene().hasTemplate(templateName)) return;
    Node* n = scene().instantiateFor(templateName, Vec2{pos.x, pos.y}, kLifetime);
    // Multiplies the template's own scale: 2 with a factor of 0.5 gives 1. Zero or negative
    // factors leave it as it is.
    if (n && scale > 0 && scale != 1) n->setScale(n->scale() * scale);
}

}  // namespace tw
