#pragma once
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tw::server {

// A bounded set of database connections, made on demand. A lease returns its connection when it
// ends, or drops it after discard() (a connection that broke).
template <typename Conn>
class ConnectionPool {
public:
    using Factory = std::function<std::unique_ptr<Conn>()>;

    ConnectionPool(std::size_t maxSize, Factory factory) : _max(maxSize), _factory(std::move(factory)) {}

    class Lease {
    public:
        Lease(ConnectionPool& pool, std::unique_ptr<Conn> conn) : _pool(&pool), _conn(std::move(conn)) {}
        Lease(Lease&& o) noexcept : _pool(o._pool), _conn(std::move(o._conn)) {}
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Lease& operator=(Lease&&) = delete;
        ~Lease() { _pool->_giveBack(std::move(_conn)); }
        Conn& operator*() { return *_conn; }
        Conn* operator->() { return _conn.get(); }
        void discard() { _conn.reset(); }

    private:
        ConnectionPool* _pool;
        std::unique_ptr<Conn> _conn;
    };

    // Waits while every connection is in use; throws what the factory throws.
    Lease acquire() {
        std::unique_lock lock(_mutex);
        _available.wait(lock, [&] { return !_free.empty() || _count < _max; });
        if (!_free.empty()) {
            auto conn = std::move(_free.back());
            _free.pop_back();
            return Lease(*this, std::move(conn));
        }
        ++_count;
        lock.unlock();
        try {
            return Lease(*this, _factory());
        } catch (...) {
            _giveBack(nullptr);
            throw;
        }
    }

private:
    void _giveBack(std::unique_ptr<Conn> conn) {
        {
            std::lock_guard lock(_mutex);
            if (conn) {
                _free.push_back(std::move(conn));
            } else {
                --_count;
            }
        }
        _available.notify_one();
    }

    const std::size_t _max;
    Factory _factory;
    std::mutex _mutex;
    std::condition_variable _available;
    std::vector<std::unique_ptr<Conn>> _free;
    std::size_t _count = 0;
};

}  // namespace tw::server
