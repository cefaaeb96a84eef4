#pragma once
#include <string>

namespace tw {

// True the first time a diagnostic with this identity is seen in the process, so a broken
// word table, rebuilt at every scene start, is reported once rather than at every level.
bool logOnce(const std::string& identity);

}  // namespace tw
