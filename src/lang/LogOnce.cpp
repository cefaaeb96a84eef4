#include "lang/LogOnce.h"

#include <unordered_set>

namespace tw {

bool logOnce(const std::string& identity) {
    static std::unordered_set<std::string> seen;  // main thread only
    return seen.insert(identity).second;
}

}  // namespace tw
