/*
 * Sorts standings into rank order in place, negating cups so that higher totals compare as
 * smaller.
 */
#include "storage/Storage.h"

#include <algorithm>
#include <tuple>

namespace tw::server {

void sortByRank(std::vector<Standing>& standings) {
    std::sort(standings.begin(), standings.end(), [](const Standing& a, const Standing& b) {
        return std::make_tuple(-a.cups, a.reachedAt, a.uid) < std::make_tuple(-b.cups, b.reachedAt, b.uid);
    });
}

}  // namespace tw::server
