/*
 * Turns text such as "1:100,3:50" into bands of rising last rank, which rubiesFor then searches
 * from the first. That search stops at the first match, so it relies on the order parse enforces.
 */
#include "protocol/RewardTable.h"

#include "protocol/Wire.h"

namespace tw::server {

std::optional<RewardTable> RewardTable::parse(std::string_view text) {
    RewardTable table;
    std::size_t start = 0;
    // start may equal the size, so an empty text or a trailing comma yields an empty item, which
    // has no colon and is refused.
    while (start <= text.size()) {
        auto comma = text.find(',', start);
        auto item =
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        auto colon = item.find(':');
        if (colon == std::string_view::npos) return std::nullopt;
        auto rank = parseInt32(item.substr(0, colon));
        auto rubies = parseInt32(item.substr(colon + 1));
        if (!rank || !rubies || *rank < 1 || *rubies < 1) return std::nullopt;
        if (!table._bands.empty() && *rank <= table._bands.back().lastRank) return std::nullopt;
        table._bands.push_back({*rank, *rubies});
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (table._bands.empty()) return std::nullopt;
    return table;
}

int32_t RewardTable::rubiesFor(int32_t rank) const {
    if (rank < 1) return 0;
    // With "1:100,3:50", rank 2 passes the first band (2 > 1) and gets 50 from the second.
    for (const Band& b : _bands) {
        if (rank <= b.lastRank) return b.rubies;
    }
    return 0;
}

}  // namespace tw::server
