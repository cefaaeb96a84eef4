#include "battle/PreviousCupsUI.h"

#include "battle/RankRecordUI.h"
#include "battle/RankRows.h"
#include "engine/Scene.h"
#include "menus/MenuSounds.h"

namespace tw {

TW_REGISTER_CONTROLLER(PreviousCupsUI);

void PreviousCupsUI::awake() {
    rankRecords = findRankRows(*this, "previousRow");
    scene().bindHandler("PreviousCupsUI.ClickCloseMe", [this](const ClickEvent&) { ClickCloseMe(); });
}

void PreviousCupsUI::onEnable() {
    if (_filled) return;  // the same content for the rest of the visit
    _filled = true;
    fillFromStoredWeeklyResult(rankRecords, "weekly_ranks", false);
}

void PreviousCupsUI::ClickCloseMe() {
    node().setActive(false);
    menuSound::touch();
}

}  // namespace tw
