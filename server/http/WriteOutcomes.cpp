/*
 * Keeps write results in a ring and judges from those still fresh whether most fail.
 */
#include "http/WriteOutcomes.h"

namespace tw::server {

void WriteOutcomes::record(bool ok, Clock::time_point now) {
    std::lock_guard lock(_mutex);
    _latest[_next] = {now, ok, true};
    _next = (_next + 1) % kLatest;
}

WriteOutcomes::Share WriteOutcomes::recent(Clock::time_point now) const {
    Share share;
    std::lock_guard lock(_mutex);
    for (const Outcome& o : _latest) {
        if (!o.used || now - o.at > std::chrono::seconds(kSeconds)) continue;
        ++share.total;
        if (!o.ok) ++share.failed;
    }
    return share;
}

bool WriteOutcomes::mostlyFailing(Clock::time_point now) const {
    const Share share = recent(now);
    // Exactly half is not enough: 3 failed of 6 gives 6 > 6, false; 3 of 5 gives 6 > 5, true.
    return share.total >= kFewest && 2 * share.failed > share.total;
}

}  // namespace tw::server
