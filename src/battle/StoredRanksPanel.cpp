/*
 * Finds its rows once in awake, then fills them from the stored weekly result and lets the
 * returned count decide whether the notice shows.
 */
#include "battle/StoredRanksPanel.h"

#include "battle/RankRecordUI.h"
#include "battle/RankRows.h"
#include "engine/Scene.h"

namespace tw {

void StoredRanksPanel::awake() {
    rankRecords = findRankRows(*this, _rowPrefix);
    bindCloseButton(_type);
    if (props().is_object() && props().contains("emptyNotice") && props()["emptyNotice"].is_string())
        emptyNotice = scene().find(props()["emptyNotice"].get<std::string>());
}

void StoredRanksPanel::fill() {
    const int rows = fillFromStoredWeeklyResult(rankRecords, _key, _rankZero);
    // Set both ways, so a later fill that finds entries hides the notice again.
    showNode(emptyNotice, rows == 0);
}

}  // namespace tw
