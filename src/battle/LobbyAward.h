#pragma once
#include <optional>
#include <string>
#include <vector>

namespace tw {

// What a weekly result answer pays: the sum of its reward entries, the rank of the last one
// and the week that was summed up. The answer comes from the network, so entries that are no
// object, or whose rubies are not a whole number of at least 0, or whose rank is not a whole
// number, are left out rather than trusted.
struct LobbyAward {
    int total = 0;
    int rank = 0;
    std::string weekId;
    std::vector<int> ranks;  // every paid entry's rank, in order

    // Nothing when the text is no answer, has no "data" object, or "data.rewards" is missing or
    // holds no usable entry (then there is nothing to announce either).
    static std::optional<LobbyAward> read(const std::string& answerText);
};

}  // namespace tw
