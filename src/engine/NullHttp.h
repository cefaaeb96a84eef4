/*
 * Keeps the callbacks of unanswered requests in a shared state, keyed by request id. Sending
 * stores a callback and posts a task that later takes it out and calls it; cancelling just erases
 * the entry, so the task finds nothing and ends quietly.
 */
#pragma once
#include <map>
#include <memory>
#include <utility>

#include "engine/Engine.h"
#include "engine/Http.h"

namespace tw {

// The do-nothing client, for runs without a network: every request fails on the transport
// with "offline", answered on the next frame through the task queue like a real answer.
class NullHttp : public Http {
public:
    HttpRequestId send(HttpRequest, HttpCallback done, uint64_t owner = 0) override {
        if (_state->closed || !done) return 0;
        HttpRequestId id = _state->next++;
        _state->pending[id] = {owner, std::move(done)};
        if (Engine* e = Engine::current()) {
            // The task holds a weak reference, so a client destroyed before the task runs takes
            // its callbacks with it.
            e->tasks().post([weak = std::weak_ptr<State>(_state), id] {
                auto s = weak.lock();
                if (!s) return;
                auto it = s->pending.find(id);
                if (it == s->pending.end()) return;
                // Moved out and erased before the call, so the callback can send or cancel
                // requests while no entry is in use.
                HttpCallback cb = std::move(it->second.second);
                s->pending.erase(it);
                HttpResponse r;
                r.error = "offline";
                cb(r);
            });
        }
        return id;
    }
    void cancel(HttpRequestId id) override { _state->pending.erase(id); }
    void cancelOwner(uint64_t owner) override {
        // Owner 0 is the default of send() and stands for no owner.
        if (owner == 0) return;
        std::erase_if(_state->pending, [owner](const auto& p) { return p.second.first == owner; });
    }
    size_t inFlight() const override { return _state->pending.size(); }
    void shutdown() override {
        _state->pending.clear();
        _state->closed = true;
    }

private:
    struct State {
        std::map<HttpRequestId, std::pair<uint64_t, HttpCallback>> pending;
        HttpRequestId next = 1;
        bool closed = false;
    };
    std::shared_ptr<State> _state = std::make_shared<State>();
};

}  // namespace tw
