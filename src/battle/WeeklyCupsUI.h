#pragma once
#include <string>
#include <vector>

#include "battle/LobbyListPanel.h"
#include "engine/Node.h"

namespace tw {

class RankRecordUI;

// The weekly ranking panel: the player's rank and weekly cups, and the top list. The first
// time it is shown in a visit it shows the list it stored, when that is under 10 minutes old
// and the player's cups cannot reach the top list; otherwise it asks the server.
//
// Props (object names, with these defaults): "loadingObject" ("weeklyLoading"), "myRankTxt"
// ("weeklyMyRank"), "myCupsTxt" ("weeklyMyCups"), "noRankNotice" ("weeklyNoRankNotice"); rows
// as findRankRows with the prefix "weeklyRow". Binds "WeeklyCupsUI.ClickCloseMe".
class WeeklyCupsUI : public LobbyListPanel {
public:
    static constexpr int kMaxRows = 20;
    // A stored list younger than this is shown again without asking.
    static constexpr int kRefreshSeconds = 600;

    std::vector<RankRecordUI*> rankRecords;
    Node* loadingObject = nullptr;
    Node* myRankTxt = nullptr;
    Node* myCupsTxt = nullptr;
    Node* noRankNotice = nullptr;

    // Stored across restarts.
    static int _min_top_cups();
    static void _min_top_cups(int v);
    static int _lastupdate();
    static void _lastupdate(int v);
    static std::string _dataString();
    static void _dataString(const std::string& v);

    // Shows a weekly list answer (the whole answer text). Text that is no list answer is
    // ignored: the panel keeps waiting and nothing is stored.
    void onListReady(const std::string& dataString);

    void awake() override;

private:
    void fill() override;
};

}  // namespace tw
