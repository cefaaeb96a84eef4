#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tw::server {

// A fixed number of threads running jobs in order of arrival: request handling may block on
// storage or a password hash, so it runs here and never on the connection loop.
class WorkerPool {
public:
    explicit WorkerPool(int threads);
    ~WorkerPool();  // finishes the queued jobs first
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void submit(std::function<void()> job);

    struct Backlog {
        std::size_t queued = 0;               // waiting for a worker
        std::chrono::milliseconds oldest{0};  // since the oldest job, queued or running, came
    };
    // From any thread.
    Backlog backlog() const;

private:
    using Clock = std::chrono::steady_clock;
    struct Job {
        std::function<void()> run;
        Clock::time_point since;
    };
    void _work(std::size_t index);

    mutable std::mutex _mutex;
    std::condition_variable _ready;
    std::deque<Job> _jobs;
    std::vector<Clock::time_point> _running;  // by worker; max() while it waits
    bool _stopping = false;
    std::vector<std::thread> _threads;
};

}  // namespace tw::server
