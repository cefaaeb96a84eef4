/*
 * Turns the "data" object of a server answer into plain records and mirrors the player's identity
 * into the key-value store. Fields pass through jsonText and jsonInt, so a missing or mistyped one
 * becomes "" or 0 and the rest of the record is still filled. What UserData writes is read back
 * through the same accountStore().
 */
#include "account/AccountRecords.h"

#include "account/AccountKeys.h"
#include "account/JsonFields.h"
#include "engine/MemoryStore.h"
#include "engine/Services.h"
#include "state/Config.h"
#include "state/ConfigKeys.h"

namespace tw {

KeyValueStore& accountStore() {
    // Tested on each call, so a store service set later takes over at once; values already written
    // to the fallback are not carried across.
    if (Services::store) return *Services::store;
    static MemoryStore fallback;
    return fallback;
}

UserInfo UserInfo::fromJson(const nlohmann::json& d) {
    UserInfo u;
    u.user_id = jsonText(d, "user_id");
    u.username = jsonText(d, "username");
    u.user_email = jsonText(d, "user_email");
    u.account_type = jsonText(d, "account_type");
    u.avatar_url = jsonText(d, "avatar_url");
    u.user_exp = jsonInt(d, "user_exp");
    // The key is tested first because operator[] on a const object must not be given a missing
    // key.
    if (d.is_object() && d.contains("user_data")) u.user_data = d["user_data"];
    return u;
}

OpponentInfo OpponentInfo::fromJson(const nlohmann::json& d) {
    OpponentInfo o;
    o.record_id = jsonText(d, "record_id");
    o.replay_data = jsonText(d, "replay_data");
    o.user_id = jsonText(d, "user_id");
    o.chall_index = jsonText(d, "chall_index");
    o.username = jsonText(d, "username");
    o.avatar_url = jsonText(d, "avatar_url");
    o.deal_seed = jsonText(d, "deal_seed");
    o.offer_id = jsonText(d, "offer_id");
    o.user_exp = jsonInt(d, "user_exp");
    return o;
}

void UserData::setDataFromJsonNode(const nlohmann::json& n) {
    KeyValueStore& s = accountStore();
    s.setString(keys::uUserId, jsonText(n, "user_id"));
    s.setString(keys::userName, jsonText(n, "username"));
    s.setString(keys::uAccountType, jsonText(n, "account_type"));
    Config::isShouldUpdate(true);
    s.setString(keys::userAvatarUrl, jsonText(n, "avatar_url"));
}

// A store without the key yields 0, which counts as logged out.
bool UserData::isLogined() { return accountStore().getInt(keys::accountLogined, 0) == 1; }

std::string UserData::user_id() { return accountStore().getString(keys::uUserId, ""); }

}  // namespace tw
