#pragma once
#include <cstddef>
#include <string>

namespace tw {

// The shape an e-mail address must have before registration sends it: word characters (any
// script), dots or hyphens; "@"; word characters or hyphens; then one or more endings of a dot
// and two or three word characters.
inline constexpr const char* kEmailPattern = R"(^([\w\.\-]+)@([\w\-]+)((\.(\w){2,3})+)$)";

inline constexpr size_t kMaxEmailBytes = 254;

// True exactly when the whole address has that shape. Without a text pattern service nothing
// passes (and that is logged once).
bool isValidEmail(const std::string& emailaddress);

}  // namespace tw
