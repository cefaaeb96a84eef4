#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

#include "http/EventLoop.h"

namespace tw::server {

// Several connection loops, each on its own thread, sharing one listening socket: the first
// accepts and hands each new connection to the loop serving the fewest. A request runs on the
// loop of its connection, so most need no hand-over between threads.
class LoopGroup {
public:
    // Takes the listening socket; `loops` at least 1.
    LoopGroup(int listenFd, std::size_t loops, ConnectionLimits limits, WorkerPool& workers,
              EventLoop::Handler handler, EventLoop::MayBlock mayBlock);
    LoopGroup(const LoopGroup&) = delete;
    LoopGroup& operator=(const LoopGroup&) = delete;
    ~LoopGroup();

    // Serves on this thread and the others until stop(); false when a loop failed.
    bool run();
    // From any thread.
    void stop();

    struct LoopState {
        std::size_t connections = 0;
        std::chrono::milliseconds stalled{0};  // see EventLoop::stalledFor
    };
    // From any thread, one a loop.
    std::vector<LoopState> states() const;

private:
    void _handOff(int fd, std::string peer);

    std::atomic<std::size_t> _open{0};
    std::vector<std::unique_ptr<EventLoop>> _loops;
};

}  // namespace tw::server
