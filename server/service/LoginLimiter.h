#pragma once
#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tw::server {

// Counts events (failed logins, registrations) per key (an account's name key, a client address) in a sliding
// window. Kept in this process: behind a load balancer each process counts its own share.
class LoginLimiter {
public:
    using Clock = std::chrono::steady_clock;

    LoginLimiter(int maxFailures, std::chrono::seconds window) : _max(maxFailures), _window(window) {}

    // True while the key has had maxFailures failures within the window.
    bool blocked(const std::string& key, Clock::time_point now = Clock::now());
    void recordFailure(const std::string& key, Clock::time_point now = Clock::now());
    // Forgets the key's failures (a success ends a run of them).
    void clear(const std::string& key);

private:
    void _prune(std::deque<Clock::time_point>& times, Clock::time_point now) const;
    void _sweep(Clock::time_point now);

    const int _max;
    const std::chrono::seconds _window;
    std::mutex _mutex;
    std::unordered_map<std::string, std::deque<Clock::time_point>> _failures;
    std::size_t _sweepAt = 4096;
};

}  // namespace tw::server
