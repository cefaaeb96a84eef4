#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

namespace tw::server {

// A bounded set of database connections, made on demand. A lease returns its connection when it
// ends, or drops it after discard() (a connection that broke). Each thread first tries a slot of
// its own, so that threads taking and returning connections all the time do not queue on one
// lock (and a thread tends to get the connection it had, with its cache).
template <typename Conn>
class ConnectionPool {
    struct Slot {
        std::atomic<bool> busy{false};
        std::unique_ptr<Conn> conn;
    };

public:
    using Factory = std::function<std::unique_ptr<Conn>()>;

    ConnectionPool(std::size_t maxSize, Factory factory)
        : _max(maxSize < 1 ? 1 : maxSize), _slots(new Slot[_max]), _factory(std::move(factory)) {}

    class Lease {
    public:
        Lease(ConnectionPool& pool, Slot& slot) : _pool(&pool), _slot(&slot) {}
        Lease(Lease&& o) noexcept : _pool(o._pool), _slot(o._slot) { o._slot = nullptr; }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Lease& operator=(Lease&&) = delete;
        ~Lease() {
            if (_slot) _pool->_giveBack(*_slot);
        }
        Conn& operator*() { return *_slot->conn; }
        Conn* operator->() { return _slot->conn.get(); }
        void discard() { _slot->conn.reset(); }

    private:
        ConnectionPool* _pool;
        Slot* _slot;
    };

    // Waits while every connection is in use; throws what the factory throws.
    Lease acquire() {
        Slot* slot = _tryTake();
        if (!slot) {
            std::unique_lock lock(_mutex);
            _waiting.fetch_add(1);
            while (!(slot = _tryTake())) _available.wait(lock);
            _waiting.fetch_sub(1);
        }
        if (!slot->conn) {
            try {
                slot->conn = _factory();
            } catch (...) {
                _giveBack(*slot);
                throw;
            }
        }
        return Lease(*this, *slot);
    }

private:
    static std::size_t _threadHint() {
        static std::atomic<std::size_t> next{0};
        thread_local const std::size_t hint = next.fetch_add(1);
        return hint;
    }

    Slot* _tryTake() {
        const std::size_t start = _threadHint() % _max;
        for (std::size_t i = 0; i < _max; ++i) {
            Slot& s = _slots[(start + i) % _max];
            if (!s.busy.load(std::memory_order_relaxed) && !s.busy.exchange(true)) return &s;
        }
        return nullptr;
    }

    void _giveBack(Slot& slot) {
        slot.busy.store(false);
        if (_waiting.load() > 0) {
            std::lock_guard lock(_mutex);
            _available.notify_one();
        }
    }

    const std::size_t _max;
    std::unique_ptr<Slot[]> _slots;
    Factory _factory;
    std::mutex _mutex;
    std::condition_variable _available;
    std::atomic<int> _waiting{0};
};

}  // namespace tw::server
