#include "storage/SqliteWriter.h"

#include "storage/Storage.h"

namespace tw::server {

SqliteWriter::SqliteWriter(std::unique_ptr<SqliteDb> db, std::function<void()> afterCommit)
    : _db(std::move(db)), _afterCommit(std::move(afterCommit)) {}

SqliteWriter::~SqliteWriter() = default;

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

void SqliteWriter::_submit(Pending& p) {
    std::unique_lock lock(_mutex);
    _queue.push_back(&p);
    std::vector<Pending*> batch;
    while (!p.done) {
        if (_running) {
            p.wake.wait(lock);
            continue;
        }
        // Nobody runs a batch: this caller runs every job waiting, its own among them.
        _running = true;
        batch.swap(_queue);
        lock.unlock();
        _runBatch(batch);
        lock.lock();
        _running = false;
        for (Pending* q : batch) {
            q->done = true;
            if (q != &p) q->wake.notify_one();
        }
        batch.clear();
        // Those that came meanwhile: the first of them runs the next batch.
        if (!_queue.empty()) _queue.front()->wake.notify_one();
    }
    lock.unlock();
    if (p.error) std::rethrow_exception(p.error);
}

void SqliteWriter::_runBatch(std::vector<Pending*>& batch) {
    std::vector<Pending*> bare;
    std::erase_if(batch, [&](Pending* p) {
        if (p->bare) bare.push_back(p);
        return p->bare;
    });
    _runTransaction(batch);
    if (!batch.empty() && _afterCommit) _afterCommit();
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
        for (Pending* p : batch) p->error = error;
        try {
            _db->exec("ROLLBACK");
        } catch (...) {
        }
    }
}

}  // namespace tw::server
