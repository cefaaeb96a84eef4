/*
 * Keeps the battle history as ten JSON strings in the key-value store. addBattle() moves the
 * entries one place down and writes the newest at index 0; getBattle() reads one back by index.
 * Reading is lenient, so a mistyped field costs that field and not the whole battle.
 */
#include "battle/BattleList.h"

#include <nlohmann/json.hpp>

#include "account/wire/Envelope.h"
#include "engine/KeyValueStore.h"
#include "engine/Services.h"

namespace tw {

using nlohmann::ordered_json;

std::string BattleItem::toJson() const {
    // ordered_json writes the keys in the order they are added; plain json would sort them.
    ordered_json j;
    j["user_id"] = user_id;
    j["username"] = username;
    j["avatar_url"] = avatar_url;
    j["isWin"] = isWin;
    j["rewardCups"] = rewardCups;
    // Replace keeps a name with broken UTF-8 from throwing.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<BattleItem> BattleItem::fromJson(const std::string& text) {
    nlohmann::json j = wire::parseJsonLenient(text);
    if (!j.is_object()) return std::nullopt;
    BattleItem b;
    auto str = [&j](const char* k) {
        auto it = j.find(k);
        return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    b.user_id = str("user_id");
    b.username = str("username");
    b.avatar_url = str("avatar_url");
    if (auto it = j.find("isWin"); it != j.end() && it->is_boolean()) b.isWin = it->get<bool>();
    // A fraction such as 2.5, or a value too large for int such as 3000000000, leaves rewardCups
    // at 0.
    if (auto it = j.find("rewardCups"); it != j.end() && it->is_number_integer()) {
        auto v = it->get<int64_t>();
        if (v >= INT32_MIN && v <= INT32_MAX) b.rewardCups = static_cast<int>(v);
    }
    return b;
}

std::string BattleList::key(int bIndex) { return "battle_list_" + std::to_string(bIndex); }

void BattleList::addBattle(const BattleItem& bItem) {
    KeyValueStore* s = Services::store;
    if (!s) return;
    const std::string json = bItem.toJson();
    // Runs from the old end so that each entry is copied before it is overwritten: 8 goes to 9
    // first, 0 to 1 last, and the old entry 9 is lost. Running upwards would spread entry 0 over
    // all ten.
    for (int i = kSize - 1; i >= 1; --i) s->setString(key(i), s->getString(key(i - 1), ""));
    s->setString(key(0), json);
}

std::optional<BattleItem> BattleList::getBattle(int bIndex) {
    KeyValueStore* s = Services::store;
    if (!s || bIndex < 0 || bIndex >= kSize) return std::nullopt;
    std::string text = s->getString(key(bIndex), "");
    if (text.empty()) return std::nullopt;
    return BattleItem::fromJson(text);
}

}  // namespace tw
