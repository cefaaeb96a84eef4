/*
 * Spreads connections over several event loops that share one count of open connections, _open.
 * The first loop gets the listening socket and runs on the caller's thread; the others are given
 * connections through _handOff and run on threads of their own, which run() joins before it
 * returns.
 */
#include "http/LoopGroup.h"

#include <thread>

namespace tw::server {

LoopGroup::LoopGroup(int listenFd, std::size_t loops, ConnectionLimits limits, WorkerPool& workers,
                     EventLoop::Handler handler, EventLoop::MayBlock mayBlock) {
    const std::size_t count = std::max<std::size_t>(1, loops);
    EventLoop::HandOff handOff;
    // With a single loop the callback stays empty, as there is no other loop to choose.
    if (count > 1) handOff = [this](int fd, std::string peer) { _handOff(fd, std::move(peer)); };
    _loops.push_back(
        std::make_unique<EventLoop>(listenFd, limits, _open, workers, handler, mayBlock, std::move(handOff)));
    for (std::size_t i = 1; i < count; ++i) {
        _loops.push_back(std::make_unique<EventLoop>(limits, _open, workers, handler, mayBlock));
    }
}

LoopGroup::~LoopGroup() = default;

void LoopGroup::_handOff(int fd, std::string peer) {
    EventLoop* least = _loops.front().get();
    for (const auto& loop : _loops) {
        // Strictly fewer, so a tie goes to the earlier loop: with 3, 2 and 2 connections the
        // second is chosen.
        if (loop->connections() < least->connections()) least = loop.get();
    }
    least->adopt(fd, std::move(peer));
}

bool LoopGroup::run() {
    std::vector<std::thread> threads;
    std::atomic<bool> ok{true};
    for (std::size_t i = 1; i < _loops.size(); ++i) {
        threads.emplace_back([this, i, &ok] {
            if (!_loops[i]->run()) {
                ok = false;
                // Without this the joins below would wait for loops that still serve.
                stop();
            }
        });
    }
    if (!_loops.front()->run()) {
        ok = false;
        stop();
    }
    for (auto& t : threads) t.join();
    return ok;
}

std::vector<LoopGroup::LoopState> LoopGroup::states() const {
    std::vector<LoopState> out;
    out.reserve(_loops.size());
    for (const auto& loop : _loops) out.push_back({loop->connections(), loop->stalledFor()});
    return out;
}

void LoopGroup::stop() {
    for (const auto& loop : _loops) loop->stop();
}

}  // namespace tw::server
