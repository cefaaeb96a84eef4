#pragma once
#include <functional>
#include <mutex>
#include <vector>

namespace tw {

// Closures posted from any thread and run on the main thread by the main loop, in order.
// This is the only way results of work on other threads (HTTP, decoding) reach game code.
class TaskQueue {
public:
    void post(std::function<void()> fn) {
        std::lock_guard<std::mutex> lock(_mutex);
        _pending.push_back(std::move(fn));
    }
    // Main thread: runs what was posted before the call; returns how many ran.
    size_t runPending() {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            batch.swap(_pending);
        }
        for (auto& fn : batch) fn();
        return batch.size();
    }
    bool empty() const {
        std::lock_guard<std::mutex> lock(_mutex);
        return _pending.empty();
    }

private:
    mutable std::mutex _mutex;
    std::vector<std::function<void()>> _pending;
};

}  // namespace tw
