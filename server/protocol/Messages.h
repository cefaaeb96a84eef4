/*
 * Holds the refusal texts as constants, one definition shared by the source files that include
 * them. They are plain C strings with static lifetime, so a pointer to one can be kept without a
 * copy.
 */
#pragma once

// Texts the game shows to the player unchanged when a request is refused.
namespace tw::server::msg {

// Names both fields, so the text does not tell which was wrong or whether the name exists.
inline constexpr const char* kWrongLogin = "Wrong user name or password";
inline constexpr const char* kNameTaken = "This user name is taken";
// The limits 5 and 32 are spelled out in the texts here and below; nothing here ties them to a
// check, so a changed limit needs its text changed too.
inline constexpr const char* kNameTooShort = "The user name must have at least 5 characters";
inline constexpr const char* kNameTooLong = "The user name must have at most 32 characters";
inline constexpr const char* kNameInvalid = "The user name holds characters that are not allowed";
inline constexpr const char* kPasswordTooShort = "The password must have at least 5 characters";
inline constexpr const char* kPasswordTooLong = "The password is too long";
inline constexpr const char* kInvalidEmail = "Invalid email address";
inline constexpr const char* kLoginAgain = "Please log in again";
inline constexpr const char* kTooManyAttempts = "Too many attempts, try again later";
inline constexpr const char* kInvalidData = "Invalid data";
inline constexpr const char* kUserDataTooLarge = "The saved progress is too large";
inline constexpr const char* kInvalidRecord = "Invalid record";
inline constexpr const char* kInvalidBoard = "Invalid board number";
inline constexpr const char* kNoOpponent = "No opponent found, try again later";
inline constexpr const char* kUnknownGame = "Unknown game";
inline constexpr const char* kUnknownBattle = "This battle is unknown to the server";
inline constexpr const char* kBattlesOverlap = "Another battle of this account was running then";
inline constexpr const char* kUnknownAddress = "Unknown address";
inline constexpr const char* kServerError = "Server error, try again later";

}  // namespace tw::server::msg
