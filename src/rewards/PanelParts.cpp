/*
 * Gives the reward panels their shared lookup of scene objects by configurable name, and the store
 * for the task flags.
 */
#include "rewards/PanelParts.h"

#include <spdlog/spdlog.h>

#include "engine/Controller.h"
#include "engine/MemoryStore.h"
#include "engine/Scene.h"
#include "engine/Services.h"

namespace tw {

Node* findPanelPart(const Controller& c, const char* prop, const char* def) {
    std::string name = def;
    const auto& p = c.props();
    if (p.is_object()) {
        auto it = p.find(prop);
        // A prop that is present but not a string leaves the default name in force.
        if (it != p.end() && it->is_string()) name = it->get<std::string>();
    }
    Node* n = c.scene().find(name);
    if (!n)
        spdlog::warn("scene '{}': '{}' has no object '{}' ({})", c.scene().name(), c.node().name(), name,
                     prop);
    return n;
}

KeyValueStore& rewardsStore() {
    if (Services::store) return *Services::store;
    // Being static, the fallback is the same object on every call, so flags last until the process
    // ends.
    static MemoryStore fallback;
    return fallback;
}

}  // namespace tw
