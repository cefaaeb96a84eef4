#include "http/WorkerPool.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace tw::server {

WorkerPool::WorkerPool(int threads) {
    for (int i = 0; i < std::max(1, threads); ++i) _threads.emplace_back([this] { _work(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _ready.notify_all();
    for (auto& t : _threads) t.join();
}

void WorkerPool::submit(std::function<void()> job) {
    {
        std::lock_guard lock(_mutex);
        _jobs.push_back(std::move(job));
    }
    _ready.notify_one();
}

void WorkerPool::_work() {
    // Workers are many and the storage's writer is one: it runs first when both wait.
    [[maybe_unused]] int r = ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 5);
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(_mutex);
            _ready.wait(lock, [this] { return _stopping || !_jobs.empty(); });
            if (_jobs.empty()) return;
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        job();
    }
}

}  // namespace tw::server
