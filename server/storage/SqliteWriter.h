#pragma once
#include <condition_variable>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "storage/SqliteDb.h"

namespace tw::server {

// The one connection that writes. Jobs from many threads are run by one thread, each inside its
// own savepoint, and committed together: one commit per batch instead of one per request. A
// caller returns only after its batch is committed.
class SqliteWriter {
public:
    using Job = std::function<void(SqliteDb&)>;

    explicit SqliteWriter(std::unique_ptr<SqliteDb> db);
    SqliteWriter(const SqliteWriter&) = delete;
    SqliteWriter& operator=(const SqliteWriter&) = delete;
    ~SqliteWriter();

    // Runs the job and waits for its commit; rethrows what the job threw (its changes undone).
    void run(const Job& job);
    // Runs the job on the writing connection between two batches, outside any transaction
    // (checkpoints that must not race the writer); waits for it.
    void runBetweenBatches(const Job& job);

private:
    struct Pending {
        const Job* job = nullptr;
        std::exception_ptr error;
        std::promise<void> done;  // its own wake-up: a batch wakes only its own callers
        bool bare = false;        // outside the batch's transaction
    };
    void _submit(Pending& p);

    void _loop();
    void _runBatch(std::vector<Pending*>& batch);
    void _runTransaction(std::vector<Pending*>& batch);

    std::unique_ptr<SqliteDb> _db;
    std::mutex _mutex;
    std::condition_variable _work;
    std::vector<Pending*> _queue;
    bool _stop = false;
    std::thread _thread;
};

}  // namespace tw::server
