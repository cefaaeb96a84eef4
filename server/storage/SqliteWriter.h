#pragma once
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "storage/SqliteDb.h"

namespace tw::server {

// The one connection that writes. Jobs from many threads run one batch at a time, each inside
// its own savepoint, and are committed together: one commit per batch instead of one per
// request. The batch is run by one of its callers (the first to find nobody running one), so a
// write needs no hand-over to another thread; a caller returns only after its batch is
// committed.
class SqliteWriter {
public:
    using Job = std::function<void(SqliteDb&)>;

    // `afterCommit`, when given, runs after each batch that wrote, on the thread that ran it.
    explicit SqliteWriter(std::unique_ptr<SqliteDb> db, std::function<void()> afterCommit = {});
    SqliteWriter(const SqliteWriter&) = delete;
    SqliteWriter& operator=(const SqliteWriter&) = delete;
    ~SqliteWriter();  // every caller has returned

    // Runs the job and waits for its commit; rethrows what the job threw (its changes undone).
    void run(const Job& job);
    // Runs the job on the writing connection between two batches, outside any transaction
    // (checkpoints that must not race the writer); waits for it.
    void runBetweenBatches(const Job& job);

private:
    struct Pending {
        const Job* job = nullptr;
        std::exception_ptr error;
        std::condition_variable wake;  // its own: a batch wakes only its own callers
        bool done = false;
        bool bare = false;  // outside the batch's transaction
    };
    void _submit(Pending& p);

    void _runBatch(std::vector<Pending*>& batch);
    void _runTransaction(std::vector<Pending*>& batch);

    std::unique_ptr<SqliteDb> _db;
    std::function<void()> _afterCommit;
    std::mutex _mutex;
    std::vector<Pending*> _queue;
    bool _running = false;  // a caller runs a batch
};

}  // namespace tw::server
