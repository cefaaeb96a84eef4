#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tw {

// The game's patterns are written for ICU, where \w and \d cover every script. A browser's
// RegExp with the `u` flag keeps them ASCII, so they become Unicode property classes here;
// the result is meant for `new RegExp(result, "u")` and matches the whole text.
// nullopt for what has no faithful translation (\W or \D inside a class, \b, \B).
std::optional<std::string> toJsUnicodePattern(std::string_view icuPattern);

}  // namespace tw
