#pragma once
#include <array>
#include <chrono>
#include <cstddef>
#include <mutex>

namespace tw::server {

// How the latest writes went, so that /health can say "down" while most of them fail (a full
// disk lets a few through) and "up" as soon as they succeed again: the last kLatest writes of
// the last kSeconds seconds count.
class WriteOutcomes {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kSeconds = 5;
    static constexpr std::size_t kLatest = 32;
    static constexpr int kFewest = 5;  // fewer writes than this say nothing either way

    void record(bool ok, Clock::time_point now = Clock::now());

    struct Share {
        int failed = 0;
        int total = 0;
    };
    Share recent(Clock::time_point now = Clock::now()) const;
    // At least kFewest writes count, and more than half of them failed.
    bool mostlyFailing(Clock::time_point now = Clock::now()) const;

private:
    struct Outcome {
        Clock::time_point at{};
        bool ok = true;
        bool used = false;
    };
    mutable std::mutex _mutex;
    std::array<Outcome, kLatest> _latest;  // a ring
    std::size_t _next = 0;
};

}  // namespace tw::server
