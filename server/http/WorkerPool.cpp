/*
 * Runs submitted jobs in order of arrival on threads that share one mutex-guarded queue. submit
 * stamps and queues a job and wakes a worker, which runs it unlocked. Each worker keeps its job's
 * arrival time in its own slot, which backlog reads along with the queue to find the oldest
 * unfinished job.
 */
#include "http/WorkerPool.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace tw::server {

WorkerPool::WorkerPool(int threads) {
    const auto count = static_cast<std::size_t>(std::max(1, threads));
    // Sized before the first thread starts, as each worker writes its slot by index.
    _running.assign(count, Clock::time_point::max());
    for (std::size_t i = 0; i < count; ++i) _threads.emplace_back([this, i] { _work(i); });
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
        _jobs.push_back({std::move(job), Clock::now()});
    }
    _ready.notify_one();
}

WorkerPool::Backlog WorkerPool::backlog() const {
    std::lock_guard lock(_mutex);
    Backlog b;
    b.queued = _jobs.size();
    // Arrival order makes the front the oldest waiting job; max() loses to any real time.
    auto oldest = _jobs.empty() ? Clock::time_point::max() : _jobs.front().since;
    for (const auto& since : _running) oldest = std::min(oldest, since);
    if (oldest != Clock::time_point::max()) {
        b.oldest = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - oldest);
    }
    return b;
}

void WorkerPool::_work(std::size_t index) {
    // Workers are many and the storage's writer is one: it runs first when both wait.
    [[maybe_unused]] int r = ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 5);
    std::unique_lock lock(_mutex);
    for (;;) {
        _running[index] = Clock::time_point::max();
        _ready.wait(lock, [this] { return _stopping || !_jobs.empty(); });
        // An empty queue here means stopping; while jobs remain, the workers go on taking them.
        if (_jobs.empty()) return;
        Job job = std::move(_jobs.front());
        _jobs.pop_front();
        _running[index] = job.since;
        lock.unlock();
        job.run();
        job.run = nullptr;  // what it holds goes now, not under the lock
        lock.lock();
    }
}

}  // namespace tw::server
