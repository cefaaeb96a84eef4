#pragma once
#include <vector>

#include "engine/Controller.h"

namespace tw {

class RankRecordUI;

// The previous week's top list, from the weekly result answer the account client stored last
// ("weekly_ranks"). Without a stored answer the rows stay as the scene has them. Rows:
// findRankRows with the prefix "previousRow". Binds "PreviousCupsUI.ClickCloseMe".
class PreviousCupsUI : public Controller {
public:
    std::vector<RankRecordUI*> rankRecords;

    void ClickCloseMe();

    void awake() override;
    void onEnable() override;

private:
    bool _filled = false;
};

}  // namespace tw
