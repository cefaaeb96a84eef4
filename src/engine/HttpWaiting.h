#pragma once
#include <memory>
#include <unordered_map>
#include <utility>

#include "engine/Http.h"
#include "engine/TaskQueue.h"

namespace tw {

// The callbacks of an HTTP client's requests still waiting for their answer. Main thread
// only; answers reach it through a weak pointer, so an answer that arrives after the client
// (or its list) is gone is dropped, and a cancelled request's answer finds nothing.
struct HttpWaiting {
    struct Waiting {
        uint64_t owner;
        HttpCallback done;
    };
    std::unordered_map<HttpRequestId, Waiting> waiting;

    void deliver(HttpRequestId id, const HttpResponse& response) {
        auto it = waiting.find(id);
        if (it == waiting.end()) return;  // cancelled, or its owner is gone
        HttpCallback done = std::move(it->second.done);
        waiting.erase(it);
        done(response);
    }

    // Forgets every request of `owner` (0: none), calling `dropped(id)` for each.
    template <class Fn>
    void dropOwner(uint64_t owner, Fn dropped) {
        if (owner == 0) return;
        for (auto it = waiting.begin(); it != waiting.end();) {
            if (it->second.owner == owner) {
                dropped(it->first);
                it = waiting.erase(it);
            } else {
                ++it;
            }
        }
    }

    // From any thread: hands the answer to the main thread.
    static void post(TaskQueue& answers, std::weak_ptr<HttpWaiting> list, HttpRequestId id, HttpResponse response) {
        answers.post([list = std::move(list), id, r = std::move(response)] {
            if (auto l = list.lock()) l->deliver(id, r);
        });
    }
};

}  // namespace tw
