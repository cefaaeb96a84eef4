/*
 * Builds an English ordinal from the last digits of the number's decimal text.
 */
#include "menus/IntegerExtensions.h"

namespace tw {

std::string IntegerExtensions::DisplayWithSuffix(int num) {
    const std::string text = std::to_string(num);
    auto endsWith = [&](const char* tail) {
        const std::string t(tail);
        return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
    };
    // The teens are tested first: 112 ends in "2" but must read 112th, not 112nd.
    if (endsWith("11") || endsWith("12") || endsWith("13")) return text + "th";
    if (endsWith("1")) return text + "st";
    if (endsWith("2")) return text + "nd";
    if (endsWith("3")) return text + "rd";
    return text + "th";
}

}  // namespace tw
