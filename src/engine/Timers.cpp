/*
 * Keeps pending calls in an unsorted list and runs them from advance(), which moves the scaled and
 * unscaled clocks and then searches for the most overdue timer until none is due. Callbacks may
 * change the list, so each search starts afresh.
 */
#include "engine/Timers.h"

#include <algorithm>

namespace tw {

TimerId Timers::after(float delay, std::function<void()> fn, uint64_t owner, bool unscaled) {
    TimerId id = _next++;
    double now = unscaled ? _unscaledNow : _scaledNow;
    _timers.push_back({id, now + std::max(0.0f, delay), 0, owner, unscaled, std::move(fn)});
    return id;
}

TimerId Timers::every(float first, float period, std::function<void()> fn, uint64_t owner, bool unscaled) {
    TimerId id = _next++;
    double now = unscaled ? _unscaledNow : _scaledNow;
    // A zero period would fire forever within one step.
    double p = std::max(1e-3f, period);
    _timers.push_back({id, now + std::max(0.0f, first), p, owner, unscaled, std::move(fn)});
    return id;
}

void Timers::cancel(TimerId id) {
    if (id == 0) return;
    // The running timer may already be off the list, so isActive() learns of its cancellation
    // through this flag.
    if (id == _running) _runningCancelled = true;
    std::erase_if(_timers, [&](const Timer& t) { return t.id == id; });
}

void Timers::cancelOwner(uint64_t owner) {
    if (owner == 0) return;
    std::erase_if(_timers, [&](const Timer& t) {
        if (t.owner != owner) return false;
        if (t.id == _running) _runningCancelled = true;
        return true;
    });
}

bool Timers::isActive(TimerId id) const {
    if (id == _running && !_runningCancelled) return true;
    return std::any_of(_timers.begin(), _timers.end(), [&](const Timer& t) { return t.id == id; });
}

size_t Timers::count() const { return _timers.size(); }

void Timers::advance(float scaledDt, float unscaledDt) {
    _scaledNow += std::max(0.0f, scaledDt);
    _unscaledNow += std::max(0.0f, unscaledDt);
    // Run due timers one at a time, earliest first; callbacks may add or cancel timers.
    for (;;) {
        auto best = _timers.end();
        double bestLate = 0;
        for (auto it = _timers.begin(); it != _timers.end(); ++it) {
            double now = it->unscaled ? _unscaledNow : _scaledNow;
            if (it->due > now + 1e-9) continue;
            // Lateness is compared rather than due time because the two clocks differ. Equal
            // lateness goes to the lower id, the one created first.
            double late = now - it->due;
            if (best == _timers.end() || late > bestLate || (late == bestLate && it->id < best->id)) {
                best = it;
                bestLate = late;
            }
        }
        if (best == _timers.end()) return;
        Timer t = std::move(*best);
        _timers.erase(best);
        if (t.period > 0) {
            // Re-arm before running, so the callback can cancel its own timer.
            Timer again{t.id, t.due + t.period, t.period, t.owner, t.unscaled, t.fn};
            _timers.push_back(std::move(again));
        }
        _running = t.id;
        _runningCancelled = false;
        t.fn();
        _running = 0;
    }
}

void Timers::clear() { _timers.clear(); }

}  // namespace tw
