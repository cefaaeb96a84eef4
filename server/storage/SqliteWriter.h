#pragma once
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "storage/SqliteDb.h"

namespace tw::server {

// The one connection that writes, on a thread of its own. Jobs from many threads run one batch
// at a time, each inside its own savepoint, and are committed together: one commit per batch
// instead of one per request. Whatever comes while a batch runs goes into the next one, so the
// more writes wait, the fewer commits they cost.
class SqliteWriter {
public:
    using Job = std::function<void(SqliteDb&)>;
    // After the job's commit (no error), or with what undid it.
    using Then = std::function<void(std::exception_ptr error)>;

    // `afterCommit`, when given, runs after each batch that wrote, on the writer's thread.
    explicit SqliteWriter(std::unique_ptr<SqliteDb> db, std::function<void()> afterCommit = {});
    SqliteWriter(const SqliteWriter&) = delete;
    SqliteWriter& operator=(const SqliteWriter&) = delete;
    ~SqliteWriter();  // runs every job handed to it first

    // Runs the job and waits for its commit; rethrows what the job threw (its changes undone).
    void run(const Job& job);
    // Returns at once; `then` runs on the writer's thread once the job is committed or undone.
    // It must not wait for the writer (no write of its own) and should be quick: the next batch
    // waits for it.
    void post(Job job, Then then);
    // Runs the job on the writing connection between two batches, outside any transaction
    // (checkpoints that must not race the writer); waits for it.
    void runBetweenBatches(const Job& job);

    // Since when the oldest job handed over and not yet finished has waited; zero when none.
    std::chrono::milliseconds backlog() const;

private:
    using Clock = std::chrono::steady_clock;
    struct Item {
        Job job;
        Then then;
        bool bare = false;  // outside the batch's transaction
    };
    void _push(Item item);
    void _wait(const Job& job, bool bare);
    void _work();
    void _runTransaction(std::vector<Item>& batch, std::vector<std::exception_ptr>& errors);

    std::unique_ptr<SqliteDb> _db;
    std::function<void()> _afterCommit;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::vector<Item> _queue;
    Clock::time_point _oldest{};  // of the batch running, else of the queue; {} when none
    Clock::time_point _queueSince{};
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace tw::server
