/*
 * Collects the row controllers of a ranking panel and writes ranked players into them. Rows and
 * entries are paired by index, so the order in which the rows were found decides which player each
 * one shows. The stored variant parses the answer text that AccountManager holds, picks one list
 * out of its data and passes it to the general fill.
 */
#include "battle/RankRows.h"

#include <algorithm>

#include <string>

#include "account/AccountManager.h"
#include "account/JsonFields.h"
#include "battle/RankRecordUI.h"
#include "engine/Controller.h"
#include "engine/Node.h"

namespace tw {

std::vector<RankRecordUI*> findRankRows(const Controller& panel, const char* prefix) {
    std::vector<RankRecordUI*> rows;
    const auto& p = panel.props();
    if (p.is_object() && p.contains("rankRecords") && p["rankRecords"].is_array()) {
        for (auto& name : p["rankRecords"]) {
            if (!name.is_string()) continue;
            Node* n = panel.node().find(name.get<std::string>());
            if (auto* r = n ? n->controller<RankRecordUI>() : nullptr) rows.push_back(r);
        }
        // An array in the props settles the matter even when none of its names leads to a row; the
        // numbered search is not tried after it.
        return rows;
    }
    for (int i = 0;; ++i) {
        Node* n = panel.node().find(prefix + std::to_string(i));
        // The first missing number ends the search: with 0, 1 and 3 present, 3 is not reached. An
        // object without the controller is skipped and the count goes on.
        if (!n) break;
        if (auto* r = n->controller<RankRecordUI>()) rows.push_back(r);
    }
    return rows;
}

void fillRankRows(const std::vector<RankRecordUI*>& rows, const nlohmann::json& entries, size_t limit,
                  bool rankZero) {
    if (!entries.is_array()) return;
    // With 10 rows, 7 entries and a limit of 20, rows 0 to 6 are visited.
    for (size_t i = 0; i < entries.size() && i < rows.size() && i < limit; ++i) {
        const auto& e = entries[i];
        if (!e.is_object()) continue;  // no player: its row stays as it is
        rows[i]->setInfo(rankZero ? 0 : jsonInt(e, "rank"), jsonText(e, "avatar_url"),
                         jsonText(e, "username"), jsonInt(e, "weekly_cups"), jsonText(e, "user_id"));
    }
}

int fillFromStoredWeeklyResult(const std::vector<RankRecordUI*>& rows, const char* key, bool rankZero) {
    const std::string text = AccountManager::lastWeeklyCupsInfo();
    if (text.empty()) return 0;
    // With exceptions turned off, malformed text gives a discarded value, which is no object and
    // so ends in the return of 0 below.
    const nlohmann::json answer = nlohmann::json::parse(text, nullptr, false);
    if (!answer.is_object() || !answer.contains("data") || !answer["data"].is_object()) return 0;
    const nlohmann::json& data = answer["data"];
    if (!data.contains(key)) return 0;
    fillRankRows(rows, data[key], rows.size(), rankZero);
    return data[key].is_array() ? static_cast<int>(std::min(data[key].size(), rows.size())) : 0;
}

}  // namespace tw
