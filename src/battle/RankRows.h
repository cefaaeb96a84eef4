#pragma once
#include <nlohmann/json.hpp>
#include <vector>

namespace tw {

class Controller;
class RankRecordUI;

// The rows of a ranking panel: the objects named in props "rankRecords", else those named
// `prefix` + 0, 1, … under the panel, as far as they go. Rows without a RankRecordUI are left out.
std::vector<RankRecordUI*> findRankRows(const Controller& panel, const char* prefix);

// Fills row i from entry i of a list of ranked players, while both last and for at most `limit`
// rows; the other rows, and rows of entries that are no object, stay as they are. An entry's
// "rank" is used, or 0 for every row when `rankZero` (the legendary list: every legend was a
// first place).
void fillRankRows(const std::vector<RankRecordUI*>& rows, const nlohmann::json& entries, size_t limit,
                  bool rankZero);

// Fills rows from the list `key` of the weekly result answer the account client stored last;
// nothing when there is none, or it lacks the list. Returns the rows filled.
int fillFromStoredWeeklyResult(const std::vector<RankRecordUI*>& rows, const char* key, bool rankZero);

}  // namespace tw
