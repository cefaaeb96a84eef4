#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace tw {

// The logged-in player's record, taken from the "data" object of a user answer.
struct UserInfo {
    std::string user_id;
    std::string username;
    std::string user_email;
    std::string account_type;
    std::string avatar_url;  // built-in avatar number as text, or a download address
    int32_t user_exp = 0;
    nlohmann::json user_data;  // the server's copy of the progress; null when it holds none

    // Fills every field from a "data" object: absent or mistyped text reads "", user_exp 0.
    static UserInfo fromJson(const nlohmann::json& data);
};

// The opponent of the current battle, from the last successful battle answer.
struct OpponentInfo {
    std::string record_id;
    std::string replay_data;
    std::string user_id;
    std::string chall_index;  // challenge board as decimal text
    std::string username;
    std::string avatar_url;
    int32_t user_exp = 0;
    // Beside the text's fields: the seed the battle's board is dealt from, and the offer's id
    // (both "" from a server that sends none).
    std::string deal_seed;
    std::string offer_id;

    static OpponentInfo fromJson(const nlohmann::json& data);
};

// Account identity mirrored in the store for the battle screens. Static members only.
class UserData {
public:
    UserData() = delete;

    // "u_user_id", "u_username", "u_account_type", then Config.isShouldUpdate, then
    // "u_avatar_url"; a value absent from n is written as "".
    static void setDataFromJsonNode(const nlohmann::json& n);
    static bool isLogined();       // "account_logined" == 1
    static std::string user_id();  // "u_user_id", default ""
};

}  // namespace tw
