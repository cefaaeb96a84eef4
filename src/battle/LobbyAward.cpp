/*
 * Turns the JSON text of a weekly result into a LobbyAward, or into nothing. Parsing runs with
 * exceptions off, and the answer, its data and its rewards are type-checked in turn before the
 * entries are read.
 */
#include "battle/LobbyAward.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "state/SaturatingMath.h"

namespace tw {

namespace {

// The JSON library keeps non-negative integers as unsigned, so both forms need their own range
// check before narrowing. 2147483648 and 3.0 both give nothing.
std::optional<int> wholeNumber(const nlohmann::json& v) {
    if (!v.is_number_integer()) return std::nullopt;
    if (v.is_number_unsigned()) {
        const auto u = v.get<uint64_t>();
        if (u > uint64_t(std::numeric_limits<int32_t>::max())) return std::nullopt;
        return static_cast<int>(u);
    }
    const auto i = v.get<int64_t>();
    if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int>(i);
}

std::string asText(const nlohmann::json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number()) return v.dump();
    return "";
}

}  // namespace

std::optional<LobbyAward> LobbyAward::read(const std::string& answerText) {
    const nlohmann::json answer = nlohmann::json::parse(answerText, nullptr, false);
    if (!answer.is_object()) return std::nullopt;
    auto data = answer.find("data");
    if (data == answer.end() || !data->is_object()) return std::nullopt;
    auto rewards = data->find("rewards");
    if (rewards == data->end() || !rewards->is_array()) return std::nullopt;

    LobbyAward award;
    for (const nlohmann::json& entry : *rewards) {
        if (!entry.is_object()) continue;
        auto rubies = wholeNumber(entry.value("reward_rubies", nlohmann::json()));
        auto rank = wholeNumber(entry.value("reward_rank", nlohmann::json()));
        // A skipped entry leaves total, rank and ranks untouched. Rubies 5, -1, 7 with ranks 3, 1,
        // 12 give total 12, rank 12 and ranks 3, 12.
        if (!rubies || *rubies < 0 || !rank) continue;
        award.total = saturatingAdd(award.total, *rubies);
        award.rank = *rank;
        award.ranks.push_back(*rank);
    }
    // Tests the ranks rather than the total, so an entry paying 0 rubies still yields an award.
    if (award.ranks.empty()) return std::nullopt;
    award.weekId = asText(data->value("weekly_cups_id", nlohmann::json()));
    return award;
}

}  // namespace tw
