#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace tw {

using TimerId = uint64_t;  // 0 is never a valid id

// Delayed and repeating calls. Scaled timers count game time (stopped while the time scale
// is 0); unscaled ones count real time. A timer with an owner (a node id) is cancelled when
// that node is destroyed; a timer without owner (0) lives until it fires or is cancelled,
// across scene changes: only code that outlives scenes should use that.
class Timers {
public:
    // fn runs once after `delay` seconds.
    TimerId after(float delay, std::function<void()> fn, uint64_t owner = 0, bool unscaled = false);
    // fn runs first after `first` seconds, then every `period` seconds (period > 0).
    TimerId every(float first, float period, std::function<void()> fn, uint64_t owner = 0,
                  bool unscaled = false);
    void cancel(TimerId id);  // unknown or finished ids are ignored
    void cancelOwner(uint64_t owner);
    bool isActive(TimerId id) const;
    size_t count() const;

    // Engine side: advances both clocks and runs what fell due, in due order. A timer due
    // several times in one long step runs that many times.
    void advance(float scaledDt, float unscaledDt);
    void clear();

private:
    struct Timer {
        TimerId id;
        double due;
        double period;  // 0: one-shot
        uint64_t owner;
        bool unscaled;
        std::function<void()> fn;
    };
    std::vector<Timer> _timers;
    double _scaledNow = 0, _unscaledNow = 0;
    TimerId _next = 1;
    TimerId _running = 0;
    bool _runningCancelled = false;
};

}  // namespace tw
