/*
 * Queues write jobs from many threads and runs them on one thread that owns the database
 * connection. Callers go through _push; _work swaps the whole queue out under the mutex, runs it
 * unlocked, then reports each outcome through the item's `then`. A blocking call is a posted job
 * whose `then` wakes the caller. The mutex guards the queue, the two timestamps and the stop flag,
 * while the connection is used by the writer thread alone.
 */
#include "storage/SqliteWriter.h"

#include <spdlog/spdlog.h>

#include "storage/Storage.h"

namespace tw::server {

SqliteWriter::SqliteWriter(std::unique_ptr<SqliteDb> db, std::function<void()> afterCommit)
    : _db(std::move(db)), _afterCommit(std::move(afterCommit)) {
    // Started in the body, when every member _work touches has been constructed.
    _thread = std::thread([this] { _work(); });
}

SqliteWriter::~SqliteWriter() {
    {
        // Setting the flag under the mutex keeps it from slipping in between the writer's check
        // and its sleep, which would lose the wakeup and hang the join.
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_one();
    _thread.join();
}

void SqliteWriter::_push(Item item) {
    {
        std::lock_guard lock(_mutex);
        // Only the first item of an empty queue sets the time, so it stays that of the oldest one
        // waiting.
        if (_queue.empty()) _queueSince = Clock::now();
        _queue.push_back(std::move(item));
    }
    _wake.notify_one();
}

void SqliteWriter::post(Job job, Then then) { _push({std::move(job), std::move(then), false}); }

void SqliteWriter::_wait(const Job& job, bool bare) {
    // Its own answer would never come: the writer would wait for itself.
    if (std::this_thread::get_id() == _thread.get_id()) throw StorageError("a write waited for on the writer");
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::exception_ptr error;
    // Capturing the job and the locals by reference works because this frame stays until
    // `finished` is set.
    _push({[&job](SqliteDb& db) { job(db); },
           [&](std::exception_ptr e) {
               std::lock_guard lock(mutex);
               error = e;
               finished = true;
               done.notify_one();  // under the lock: the waiter's frame lives until it is released
           },
           bare});
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return finished; });
    if (error) std::rethrow_exception(error);
}

void SqliteWriter::run(const Job& job) { _wait(job, false); }

void SqliteWriter::runBetweenBatches(const Job& job) { _wait(job, true); }

std::chrono::milliseconds SqliteWriter::backlog() const {
    std::lock_guard lock(_mutex);
    // A default time_point means "none"; a running batch is older than anything queued behind it,
    // so its time comes first.
    const auto since = _oldest != Clock::time_point{} ? _oldest : _queueSince;
    if (since == Clock::time_point{}) return std::chrono::milliseconds(0);
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since);
}

void SqliteWriter::_work() {
    std::vector<Item> batch;
    std::vector<Item> bare;
    std::vector<std::exception_ptr> errors;
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
        if (_queue.empty()) return;  // stopping, and everything handed over is done
        // Leaves the empty vector as the new queue, so other threads can push while this batch
        // runs.
        batch.swap(_queue);
        _oldest = _queueSince;
        _queueSince = {};
        lock.unlock();

        for (auto it = batch.begin(); it != batch.end();) {
            if (it->bare) {
                bare.push_back(std::move(*it));
                it = batch.erase(it);
            } else {
                ++it;
            }
        }
        // Sized after the bare items are taken out, so errors[i] belongs to batch[i].
        errors.assign(batch.size(), nullptr);
        _runTransaction(batch, errors);
        // Comes before the `then` calls, so a caller released from run() finds this already done.
        if (!batch.empty() && _afterCommit) _afterCommit();
        for (std::size_t i = 0; i < batch.size(); ++i) {
            try {
                batch[i].then(errors[i]);
            } catch (const std::exception& e) {
                spdlog::error("after a write: {}", e.what());
            }
        }
        // Bare jobs run after the whole batch, whatever their place in the queue: with A, bare B,
        // C queued, A and C share a transaction and B follows.
        for (Item& b : bare) {
            std::exception_ptr error;
            try {
                b.job(*_db);
            } catch (...) {
                error = std::current_exception();
            }
            try {
                b.then(error);
            } catch (const std::exception& e) {
                spdlog::error("after a write: {}", e.what());
            }
        }
        batch.clear();
        bare.clear();
        lock.lock();
        _oldest = {};
    }
}

void SqliteWriter::_runTransaction(std::vector<Item>& batch, std::vector<std::exception_ptr>& errors) {
    if (batch.empty()) return;
    try {
        _db->query("BEGIN IMMEDIATE").run();
    } catch (...) {
        // Without a transaction no job is run, and each one gets this error.
        for (auto& e : errors) e = std::current_exception();
        return;
    }
    for (std::size_t i = 0; i < batch.size(); ++i) {
        try {
            _db->query("SAVEPOINT job").run();
            batch[i].job(*_db);
            _db->query("RELEASE job").run();
        } catch (...) {
            // Only this job is undone: if the second of three throws, the first and third still go
            // into the commit.
            errors[i] = std::current_exception();
            try {
                _db->query("ROLLBACK TO job").run();
                // ROLLBACK TO undoes the changes but keeps the savepoint open, so it has to be
                // released as well.
                _db->query("RELEASE job").run();
            } catch (...) {
                // The transaction is gone; COMMIT below fails and reports it to every job.
            }
        }
    }
    try {
        _db->query("COMMIT").run();
    } catch (...) {
        auto error = std::current_exception();
        // A failed commit undoes the jobs that had succeeded too, so the error goes to every
        // entry.
        for (auto& e : errors) e = error;
        try {
            // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail.
            _db->exec("ROLLBACK");
        } catch (...) {
        }
    }
}

}  // namespace tw::server
