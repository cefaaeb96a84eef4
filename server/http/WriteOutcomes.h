#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace tw::server {

// How the writes of the last few seconds went, so that /health can say "down" while most of
// them fail (a full disk lets a few through) and "up" as soon as they succeed again.
class WriteOutcomes {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kSeconds = 5;
    static constexpr int kFewest = 5;  // fewer writes than this say nothing either way

    void record(bool ok, Clock::time_point now = Clock::now());

    struct Share {
        int failed = 0;
        int total = 0;
    };
    Share recent(Clock::time_point now = Clock::now()) const;
    // At least kFewest writes in the window, and more than half of them failed.
    bool mostlyFailing(Clock::time_point now = Clock::now()) const;

private:
    struct Second {
        int64_t at = -1;
        int ok = 0;
        int failed = 0;
    };
    mutable std::mutex _mutex;
    std::array<Second, kSeconds> _seconds;
};

}  // namespace tw::server
