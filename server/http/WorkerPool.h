#pragma once
#include <condition_variable>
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

private:
    void _work();

    std::mutex _mutex;
    std::condition_variable _ready;
    std::deque<std::function<void()>> _jobs;
    bool _stopping = false;
    std::vector<std::thread> _threads;
};

}  // namespace tw::server
