#pragma once
#include "battle/StoredRanksPanel.h"

namespace tw {

// The legendary list: the first place of every summed-up week ("legends"); every row reads
// "#1". Rows: findRankRows with the prefix "legendRow". Binds "LegendCupsPanel.ClickCloseMe".
class LegendCupsPanel : public StoredRanksPanel {
public:
    LegendCupsPanel() : StoredRanksPanel("LegendCupsPanel", "legendRow", "legends", true) {}
};

}  // namespace tw
