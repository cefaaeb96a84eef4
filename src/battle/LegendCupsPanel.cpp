#include "battle/LegendCupsPanel.h"

#include "battle/RankRecordUI.h"
#include "battle/RankRows.h"
#include "engine/Scene.h"
#include "menus/MenuSounds.h"

namespace tw {

TW_REGISTER_CONTROLLER(LegendCupsPanel);

void LegendCupsPanel::awake() {
    rankRecords = findRankRows(*this, "legendRow");
    scene().bindHandler("LegendCupsPanel.ClickCloseMe", [this](const ClickEvent&) { ClickCloseMe(); });
}

void LegendCupsPanel::onEnable() {
    if (_filled) return;  // the same content for the rest of the visit
    _filled = true;
    fillFromStoredWeeklyResult(rankRecords, "legends", true);
}

void LegendCupsPanel::ClickCloseMe() {
    node().setActive(false);
    menuSound::touch();
}

}  // namespace tw
