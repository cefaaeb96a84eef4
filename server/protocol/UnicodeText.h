#pragma once
#include <string>
#include <string_view>

namespace tw::server {

// The game's own e-mail check: the whole text matches
// ^([\w\.\-]+)@([\w\-]+)((\.(\w){2,3})+)$ with \w a letter or digit of any script or '_'.
bool isValidEmail(std::string_view email);

// A name the game can draw as it is: plain text without "<" or ">" (the game's labels read
// markup), without format characters (bidi controls, zero-width characters, BOM, soft hyphen)
// and without spaces at either end.
bool isAcceptableUserName(std::string_view name);

// The key under which a user name is unique: NFC, then full case folding, so "Alice",
// "ALICE" and "alice" are one name in every script.
std::string userNameKey(std::string_view name);

}  // namespace tw::server
