#pragma once
#include <string>

#include "protocol/Wire.h"

namespace tw::server {

// The avatar shown to others: a built-in number, or "0" (none) for anything else an older
// server may have stored.
inline std::string avatarForAnswer(const std::string& stored) {
    return isBuiltInAvatar(stored) ? stored : "0";
}

}  // namespace tw::server
