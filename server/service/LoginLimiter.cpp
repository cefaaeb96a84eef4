#include "service/LoginLimiter.h"

namespace tw::server {

void LoginLimiter::_prune(std::deque<Clock::time_point>& times, Clock::time_point now) const {
    while (!times.empty() && now - times.front() >= _window) times.pop_front();
}

// Keeps the table bounded: keys whose failures have all expired are dropped.
void LoginLimiter::_sweep(Clock::time_point now) {
    for (auto it = _failures.begin(); it != _failures.end();) {
        _prune(it->second, now);
        it = it->second.empty() ? _failures.erase(it) : std::next(it);
    }
    _sweepAt = std::max<std::size_t>(4096, _failures.size() * 2);
}

bool LoginLimiter::blocked(const std::string& key, Clock::time_point now) {
    std::lock_guard lock(_mutex);
    auto it = _failures.find(key);
    if (it == _failures.end()) return false;
    _prune(it->second, now);
    return static_cast<int>(it->second.size()) >= _max;
}

void LoginLimiter::recordFailure(const std::string& key, Clock::time_point now) {
    std::lock_guard lock(_mutex);
    if (_failures.size() >= _sweepAt) _sweep(now);
    auto& times = _failures[key];
    _prune(times, now);
    times.push_back(now);
    // More than the limit tells nothing new; keeps one key's memory small under a flood.
    while (static_cast<int>(times.size()) > _max) times.pop_front();
}

void LoginLimiter::clear(const std::string& key) {
    std::lock_guard lock(_mutex);
    _failures.erase(key);
}

}  // namespace tw::server
