#pragma once

namespace tw {
class KeyValueStore;
// The store the account keys live in (a memory store when none is wired).
KeyValueStore& accountStore();
}  // namespace tw

// Store keys of the account client and its state.
namespace tw::keys {

inline constexpr const char* accountLogined = "account_logined";
inline constexpr const char* accountJson = "account_json";
inline constexpr const char* accountToken = "account_token";
inline constexpr const char* avatarUrlNew = "avatar_url_new";
inline constexpr const char* uUserId = "u_user_id";
inline constexpr const char* uAccountType = "u_account_type";
inline constexpr const char* weeklyCupsId = "weekly_cups_id";
inline constexpr const char* lastWeeklyCupsInfo = "last_weekly_cups_info";
inline constexpr const char* lastSendBattle = "last_send_battle";
inline constexpr const char* weeklyResultUnread = "weekly_result_unread";
// Fingerprint of the progress the account's server copy last confirmed.
inline constexpr const char* accountSavedDigest = "account_saved_digest";
// The name of an account whose session the server ended, until the player logs in again.
inline constexpr const char* accountReloginName = "account_relogin_name";
// A login found progress on the server and the player has not yet said which copy to keep.
inline constexpr const char* accountChoicePending = "account_choice_pending";
// Battle uploads the server has not answered yet (BattleUploads).
inline constexpr const char* battleUploads = "battle_uploads";

}  // namespace tw::keys
