/*
 * Feeds grids and match results into the running hash field by field, so the order of the calls is
 * part of the result.
 */
#include "board/rules/StateHash.h"

namespace tw {

StateHash& StateHash::add(const BoardGrid& g) {
    add(static_cast<int32_t>(g.rows())).add(static_cast<int32_t>(g.cols()));
    for (int32_t k : g.cells()) add(k);
    return *this;
}

StateHash& StateHash::add(const MatchResult& r) {
    add(r.matched).add(r.first).add(r.second);
    // The length goes in first, so path points cannot pass for slide data.
    add(static_cast<int32_t>(r.path.size()));
    for (GridPoint p : r.path) add(p);
    add(static_cast<int32_t>(r.slides.size()));
    for (const Slide& s : r.slides) add(s.from).add(s.to).add(s.kind).add(static_cast<int32_t>(s.move));
    add(r.mixed).add(r.reshuffled).add(r.boardEmpty).add(r.move.has_value());
    if (r.move) add(r.move->first).add(r.move->second);
    return *this;
}

}  // namespace tw
