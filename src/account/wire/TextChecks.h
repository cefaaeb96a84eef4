#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Checks on the text of form fields and path elements. Everything from the network passes here
// before it reaches storage or an answer.
namespace tw::wire {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view s);
// Code points of valid UTF-8 text.
std::size_t codePointCount(std::string_view s);
// C0 controls, DEL and C1 controls (NUL included: libpq would cut the text there).
bool hasControlChars(std::string_view s);
// Plain text for names and addresses: valid UTF-8 without control characters.
bool isPlainText(std::string_view s);

// Decimal integer, optional leading '-', nothing else around it.
std::optional<int32_t> parseInt32(std::string_view s);
std::optional<int64_t> parseInt64(std::string_view s);
// The same into an out value (absent text: false), which keeps g++'s uninitialised-use warnings quiet.
bool readInt32(const std::string* s, int32_t& out);
bool readInt64(const std::string* s, int64_t& out);

// A user id we accept from a client: letters, digits, '-', '_', '.', 1 to 64 characters,
// with at least one letter or digit (so "." and ".." never name an account).
bool isWellFormedUserId(std::string_view s);
// Letters, digits, '-' and '_', 1 to maxLen characters (game ids, week ids).
bool isSimpleToken(std::string_view s, std::size_t maxLen);

}  // namespace tw::wire
