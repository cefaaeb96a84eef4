#pragma once
#include <string>

namespace tw {

struct IntegerExtensions {
    // The number in decimal with its English ordinal suffix: 1st, 2nd, 3rd, 4th, 11th, 112th.
    static std::string DisplayWithSuffix(int num);
};

}  // namespace tw
