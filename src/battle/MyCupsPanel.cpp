/*
 * Shows the player's weekly award counts, one text per rank band. awake() finds the texts and
 * binds the close button; fill() writes the counts.
 */
#include "battle/MyCupsPanel.h"

#include <spdlog/spdlog.h>

#include <string>

#include "engine/Scene.h"
#include "state/Config.h"

namespace tw {

TW_REGISTER_CONTROLLER(MyCupsPanel);

void MyCupsPanel::awake() {
    const auto& p = props();
    for (size_t i = 0; i < cupsTxts.size(); ++i) {
        std::string name = "myCupsBand" + std::to_string(i);
        // Each name is overridden separately: a two-entry "cupsTxts" replaces the first two, and
        // the other bands keep their default names.
        if (p.is_object() && p.contains("cupsTxts") && p["cupsTxts"].is_array() && p["cupsTxts"].size() > i &&
            p["cupsTxts"][i].is_string())
            name = p["cupsTxts"][i].get<std::string>();
        cupsTxts[i] = scene().find(name);
        if (!cupsTxts[i]) spdlog::warn("my cups panel: no text '{}'", name);
    }
    bindCloseButton("MyCupsPanel");
}

void MyCupsPanel::fill() {
    for (size_t i = 0; i < cupsTxts.size(); ++i)
        if (cupsTxts[i]) cupsTxts[i]->setText(std::to_string(Config::getWeeklyCupsAward(kBandRanks[i])));
}

}  // namespace tw
