#pragma once
#include <vector>

#include "battle/LobbyListPanel.h"

namespace tw {

class RankRecordUI;

// A ranking list from the weekly result answer the account client stored last. Without a
// stored answer the rows stay as the scene has them.
class StoredRanksPanel : public LobbyListPanel {
public:
    std::vector<RankRecordUI*> rankRecords;
    // Shown when there is no list (props "emptyNotice", optional): no week was summed up yet.
    Node* emptyNotice = nullptr;

    void awake() override;

protected:
    // `key`: the answer's list; rows: findRankRows with `rowPrefix`; `rankZero` as fillRankRows.
    StoredRanksPanel(const char* type, const char* rowPrefix, const char* key, bool rankZero)
        : _type(type), _rowPrefix(rowPrefix), _key(key), _rankZero(rankZero) {}

private:
    void fill() override;

    const char* _type;
    const char* _rowPrefix;
    const char* _key;
    bool _rankZero;
};

}  // namespace tw
