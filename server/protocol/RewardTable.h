#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw::server {

// Rubies paid for a finished week's rank, by band: "1:100,3:50,10:30,20:20,50:10" pays 100 to
// the 1st, 50 to the 2nd and 3rd, 30 to the 4th to 10th, and so on; ranks past the last band get none.
class RewardTable {
public:
    struct Band {
        int32_t lastRank = 0;
        int32_t rubies = 0;
    };

    static constexpr const char* kDefault = "1:100,3:50,10:30,20:20,50:10";

    // nullopt for a malformed text (bands must rise, rubies must be positive).
    static std::optional<RewardTable> parse(std::string_view text);

    int32_t rubiesFor(int32_t rank) const;
    int32_t lastRewardedRank() const { return _bands.empty() ? 0 : _bands.back().lastRank; }
    const std::vector<Band>& bands() const { return _bands; }

private:
    std::vector<Band> _bands;
};

}  // namespace tw::server
