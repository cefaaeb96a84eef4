/*
 * Carries the player's progress between the account store and the JSON of a save. One key list
 * drives both directions: collect writes out the keys that are set, and apply stores them again or
 * deletes those the copy lacks, so a key left off the list does not travel. summarize boils a copy
 * down to the figures that are compared, and digest to a hash.
 */
#include "account/UserProgress.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "account/AccountKeys.h"
#include "account/JsonFields.h"
#include "engine/KeyValueStore.h"
#include "state/Config.h"

namespace tw::progress {

namespace {

constexpr size_t kMaxTextValue = 4096;  // a battle history entry is far smaller

enum class Kind { Int, Text };

struct Key {
    std::string name;
    Kind kind;
};

// Built on the first call and shared afterwards. Names must match those used in the store exactly,
// and the kind decides which getter, setter and type check a key gets.
const std::vector<Key>& keys() {
    static const std::vector<Key> list = [] {
        std::vector<Key> k;
        for (const char* n : {"number_of_play", "num_of_battle", "num_of_win", "num_of_lose", "weekly_cups",
                              "lifetime_cups", "rate_for_gift", "rated_for_giftbox", "weekly_award_0",
                              "weekly_award_1", "weekly_award_3", "weekly_award_10", "weekly_award_20",
                              "weekly_award_50", "free_facebook_share", "free_facebook_like",
                              "free_gplus_share", "free_rate_game", "game_mode", "game_difficulty"})
            k.push_back({n, Kind::Int});
        // Battle (mode 3) keeps only the board of the current battle: no progress.
        for (int m = 0; m < 3; ++m)
            for (int d = 0; d < 5; ++d) k.push_back({Config::modePrefix(m, d) + "current_level", Kind::Int});
        k.push_back({"current_collection", Kind::Text});
        for (int i = 0; i < 10; ++i) k.push_back({"battle_list_" + std::to_string(i), Kind::Text});
        return k;
    }();
    return list;
}

// Half the square root, rounded down: 100 experience gives level 5, 99 gives 4. Negative input is
// caught first because its root is NaN, which has no defined int value.
int levelOf(int exp) { return exp < 0 ? 0 : int(std::sqrt(float(exp)) * 0.5f); }

}  // namespace

nlohmann::json collect() {
    KeyValueStore& s = accountStore();
    nlohmann::json store = nlohmann::json::object();
    for (const Key& k : keys()) {
        // An unset key is left out rather than sent as 0 or "", so that apply deletes it on the
        // receiving side too.
        if (!s.hasKey(k.name)) continue;
        if (k.kind == Kind::Int)
            store[k.name] = s.getInt(k.name, 0);
        else
            store[k.name] = s.getString(k.name, "");
    }
    return {{"total_ruby", Config::getRuby()}, {"store", std::move(store)}};
}

bool hasStore(const nlohmann::json& userData) {
    return userData.is_object() && userData.contains("store") && userData["store"].is_object();
}

void apply(const nlohmann::json& userData) {
    // Rubies are set before the store is looked at, so a copy with rubies only still updates them
    // and leaves all stored keys alone.
    Config::setRuby(jsonInt(userData, "total_ruby"));
    if (!hasStore(userData)) return;
    const nlohmann::json& store = userData["store"];
    KeyValueStore& s = accountStore();
    for (const Key& k : keys()) {
        auto it = store.find(k.name);
        if (it == store.end()) {
            s.deleteKey(k.name);
        } else if (k.kind == Kind::Int && it->is_number_integer()) {
            // Read as 64 bits so the range can be tested before narrowing: 3000000000 is skipped
            // and the device keeps its own value.
            const int64_t v = it->get<int64_t>();
            if (v >= INT32_MIN && v <= INT32_MAX) s.setInt(k.name, int32_t(v));
        } else if (k.kind == Kind::Text && it->is_string() && it->get_ref<const std::string&>().size() <= kMaxTextValue) {
            s.setString(k.name, it->get<std::string>());
        }
    }
    // Mode, difficulty and collection are also held in memory.
    Config::initGameMode();
    Config::currentCollection.clear();
}

Summary summarize(const nlohmann::json& userData, int userExp) {
    Summary out;
    out.rubies = jsonInt(userData, "total_ruby");
    out.playerLevel = levelOf(userExp);
    if (!hasStore(userData)) return out;
    out.levelsKnown = true;
    const nlohmann::json& store = userData["store"];
    for (int m = 0; m < 3; ++m) {
        // Starts at 1, so a mode without a stored level counts as 1. Stored levels 3 and 7 with
        // the other difficulties unset give 7.
        int best = 1;
        for (int d = 0; d < 5; ++d) {
            const std::string key = Config::modePrefix(m, d) + "current_level";
            if (store.contains(key)) best = std::max(best, jsonInt(store, key.c_str()));
        }
        out.furthest[size_t(m)] = best;
    }
    return out;
}

Summary deviceSummary() {
    // Goes through collect, so the device's figures are worked out by the same code as the
    // server's.
    Summary out = summarize(collect(), Config::exp());
    return out;
}

std::string digest(const nlohmann::json& userData, int userExp) {
    // FNV-1a: stable across builds and platforms, unlike std::hash.
    const std::string text = userData.dump() + "|" + std::to_string(userExp);
    uint64_t h = 1469598103934665603ull;
    // The JSON object keeps its keys sorted, so equal contents give equal text and an equal hash.
    // The multiplication is meant to wrap at 64 bits, and the XOR must come before it to stay
    // FNV-1a.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // Padded with zeros, so the result is 16 characters long for every hash.
    return fmt::format("{:016x}", h);
}

}  // namespace tw::progress
