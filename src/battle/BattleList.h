#pragma once
#include <optional>
#include <string>

namespace tw {

// One battle of the local history: the opponent, the verdict and the cups it gave.
struct BattleItem {
    std::string user_id;
    std::string username;
    std::string avatar_url;
    bool isWin = false;
    int rewardCups = 0;

    // Compact JSON with the five keys in field order.
    std::string toJson() const;
    // Missing or mistyped fields read as their defaults; nullopt when the text is no JSON object.
    static std::optional<BattleItem> fromJson(const std::string& text);
};

// The last ten battles in the store, "battle_list_0" (newest) to "battle_list_9".
class BattleList {
public:
    BattleList() = delete;
    static constexpr int kSize = 10;

    static void addBattle(const BattleItem& bItem);
    // Nothing for an empty or unreadable entry, or an index outside 0..9.
    static std::optional<BattleItem> getBattle(int bIndex);
    static std::string key(int bIndex);
};

}  // namespace tw
