#include "battle/StoredRanksPanel.h"

#include "battle/RankRecordUI.h"
#include "battle/RankRows.h"

namespace tw {

void StoredRanksPanel::awake() {
    rankRecords = findRankRows(*this, _rowPrefix);
    bindCloseButton(_type);
}

void StoredRanksPanel::fill() { fillFromStoredWeeklyResult(rankRecords, _key, _rankZero); }

}  // namespace tw
