#pragma once
#include <vector>

#include "engine/Controller.h"

namespace tw {

class RankRecordUI;

// The legendary list: the first place of every summed-up week, from the weekly result answer
// the account client stored last ("legends"); every row reads "#1". Without a stored answer
// the rows stay as the scene has them. Rows: findRankRows with the prefix "legendRow".
// Binds "LegendCupsPanel.ClickCloseMe".
class LegendCupsPanel : public Controller {
public:
    std::vector<RankRecordUI*> rankRecords;

    void ClickCloseMe();

    void awake() override;
    void onEnable() override;

private:
    bool _filled = false;
};

}  // namespace tw
