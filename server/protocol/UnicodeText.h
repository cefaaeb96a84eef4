#pragma once
#include <string>
#include <string_view>

namespace tw::server {

// The game's own e-mail check: the whole text matches
// ^([\w\.\-]+)@([\w\-]+)((\.(\w){2,3})+)$ with \w a letter or digit of any script or '_'.
bool isValidEmail(std::string_view email);

// A name the game can draw as it is, and that looks like what it is: plain text without "<" or
// ">" (the game's labels read markup); without format characters (bidi controls, zero-width
// characters, BOM, soft hyphen), default-ignorable characters (fillers such as U+3164, the
// combining grapheme joiner) or Braille patterns (U+2800 draws nothing); without separators
// other than the plain space, which may only stand between two other characters; and with at
// least one letter, digit, symbol or punctuation mark. A variation selector may follow an emoji.
bool isAcceptableUserName(std::string_view name);

// The key under which a user name is unique: NFKC with case folding (and default-ignorables
// removed), so "Alice", "ALICE", "alice" and a fullwidth "Ａｌｉｃｅ" are one name in every script.
std::string userNameKey(std::string_view name);

// The key accounts were stored under before (NFC, then case folding): still looked up at login,
// for an account whose old key another one already holds under the new.
std::string legacyUserNameKey(std::string_view name);

}  // namespace tw::server
