#include "http/WriteOutcomes.h"

namespace tw::server {

namespace {

int64_t secondOf(WriteOutcomes::Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

}  // namespace

void WriteOutcomes::record(bool ok, Clock::time_point now) {
    const int64_t s = secondOf(now);
    std::lock_guard lock(_mutex);
    Second& slot = _seconds[static_cast<std::size_t>(s % kSeconds)];
    if (slot.at != s) slot = Second{s, 0, 0};
    ++(ok ? slot.ok : slot.failed);
}

WriteOutcomes::Share WriteOutcomes::recent(Clock::time_point now) const {
    const int64_t s = secondOf(now);
    Share share;
    std::lock_guard lock(_mutex);
    for (const Second& slot : _seconds) {
        if (slot.at < 0 || s - slot.at >= kSeconds) continue;
        share.failed += slot.failed;
        share.total += slot.ok + slot.failed;
    }
    return share;
}

bool WriteOutcomes::mostlyFailing(Clock::time_point now) const {
    const Share share = recent(now);
    return share.total >= kFewest && 2 * share.failed > share.total;
}

}  // namespace tw::server
