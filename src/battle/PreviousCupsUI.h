#pragma once
#include "battle/StoredRanksPanel.h"

namespace tw {

// The previous week's top list ("weekly_ranks"). Rows: findRankRows with the prefix
// "previousRow". Binds "PreviousCupsUI.ClickCloseMe".
class PreviousCupsUI : public StoredRanksPanel {
public:
    PreviousCupsUI() : StoredRanksPanel("PreviousCupsUI", "previousRow", "weekly_ranks", false) {}
};

}  // namespace tw
