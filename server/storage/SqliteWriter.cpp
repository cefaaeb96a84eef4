/*
 * Queues jobs from many threads and runs them on one thread in batches that share a transaction. A
 * caller waits in _submit until the loop has run its job and ended the batch, then gets its own
 * error, if any. Jobs that must stand outside a transaction run after that of their batch. A job
 * must not call run itself: it would wait for the thread it is on.
 */
#include "storage/SqliteWriter.h"

#include "storage/Storage.h"

namespace tw::server {

// _thread is declared last, so the loop starts with the other members ready.
SqliteWriter::SqliteWriter(std::unique_ptr<SqliteDb> db) : _db(std::move(db)), _thread([this] { _loop(); }) {}

SqliteWriter::~SqliteWriter() {
    {
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _work.notify_one();
    _thread.join();
}

void SqliteWriter::run(const Job& job) {
    Pending p;
    p.job = &job;
    _submit(p);
}

void SqliteWriter::runBetweenBatches(const Job& job) {
    Pending p;
    p.job = &job;
    p.bare = true;
    _submit(p);
}

// p lives on the caller's stack and the queue holds only its address, so the wait must not be cut
// short.
void SqliteWriter::_submit(Pending& p) {
    std::future<void> done = p.done.get_future();
    {
        std::lock_guard lock(_mutex);
        if (_stop) throw StorageError("storage is closing");
        _queue.push_back(&p);
    }
    _work.notify_one();
    done.wait();
    if (p.error) std::rethrow_exception(p.error);
}

void SqliteWriter::_loop() {
    std::vector<Pending*> batch;
    for (;;) {
        {
            std::unique_lock lock(_mutex);
            _work.wait(lock, [&] { return _stop || !_queue.empty(); });
            // Jobs queued before the stop still run.
            if (_queue.empty()) return;  // stopping, nothing left
            batch.swap(_queue);
        }
        _runBatch(batch);
        for (Pending* p : batch) p->done.set_value();
        batch.clear();
    }
}

void SqliteWriter::_runBatch(std::vector<Pending*>& batch) {
    std::vector<Pending*> bare;
    std::erase_if(batch, [&](Pending* p) {
        if (p->bare) bare.push_back(p);
        return p->bare;
    });
    _runTransaction(batch);
    for (Pending* p : bare) {
        try {
            (*p->job)(*_db);
        } catch (...) {
            p->error = std::current_exception();
        }
    }
    batch.insert(batch.end(), bare.begin(), bare.end());
}

void SqliteWriter::_runTransaction(std::vector<Pending*>& batch) {
    if (batch.empty()) return;
    try {
        _db->query("BEGIN IMMEDIATE").run();
    } catch (...) {
        for (Pending* p : batch) p->error = std::current_exception();
        return;
    }
    for (Pending* p : batch) {
        try {
            _db->query("SAVEPOINT job").run();
            (*p->job)(*_db);
            _db->query("RELEASE job").run();
        } catch (...) {
            p->error = std::current_exception();
            try {
                // ROLLBACK TO undoes the job but leaves the savepoint, hence the RELEASE.
                _db->query("ROLLBACK TO job").run();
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
        // A failed commit loses the whole batch, so jobs that succeeded report the error too.
        for (Pending* p : batch) p->error = error;
        try {
            _db->exec("ROLLBACK");
        } catch (...) {
        }
    }
}

}  // namespace tw::server
