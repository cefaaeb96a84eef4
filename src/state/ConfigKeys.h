/*
 * Names under which Config's values sit in the key-value store. The getter and the setter of a
 * value share one constant, so both reach the same entry. Changing the text of a key leaves the
 * saved value behind under the old one, and players start again from the default.
 */
#pragma once

// Store keys owned by Config. Keys of other subsystems live with their owners.
namespace tw::keys {

inline constexpr const char* rubyTotal = "ruby_total";
inline constexpr const char* expTotal = "exp_total";
inline constexpr const char* numberOfPlay = "number_of_play";
inline constexpr const char* numOfBattle = "num_of_battle";
inline constexpr const char* numOfWin = "num_of_win";
inline constexpr const char* numOfLose = "num_of_lose";
// Together with the next key this decides the gift: it is on offer while this one is 1 and
// ratedForGiftbox is not 1.
inline constexpr const char* rateForGift = "rate_for_gift";
inline constexpr const char* ratedForGiftbox = "rated_for_giftbox";
inline constexpr const char* weeklyCups = "weekly_cups";
inline constexpr const char* lifetimeCups = "lifetime_cups";
inline constexpr const char* tmpWeeklyCups = "tmp_weekly_cups";
inline constexpr const char* userId = "u_userid";
inline constexpr const char* userName = "u_username";
inline constexpr const char* userAvatarUrl = "u_avatar_url";
inline constexpr const char* userEmail = "u_email";
inline constexpr const char* isUserExist = "is_user_exist";
inline constexpr const char* needUpdateAvatar = "need_update_avatar";
inline constexpr const char* isShouldUpdate = "is_should_update";
inline constexpr const char* currentCollection = "current_collection";
// Mode and difficulty are stored without a prefix, because the prefix of the level counters is
// built from them.
inline constexpr const char* gameMode = "game_mode";
inline constexpr const char* gameDifficulty = "game_difficulty";
// Per mode and difficulty: "mode_" M "_" D "_" + currentLevelSuffix.
inline constexpr const char* currentLevelSuffix = "current_level";

}  // namespace tw::keys
