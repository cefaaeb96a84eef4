#pragma once
#include <memory>

#include "engine/Http.h"
#include "engine/HttpWaiting.h"
#include "engine/TaskQueue.h"

struct emscripten_fetch_t;

namespace tw {

// HTTP in the browser over emscripten_fetch (XMLHttpRequest): the page's own origin serves
// the game's API, so no request crosses origins. Answers, 4xx and 5xx bodies included, are
// handed to their callback through the task queue, like the desktop client's.
class WebHttp : public Http {
public:
    explicit WebHttp(TaskQueue& answers);
    ~WebHttp() override;

    HttpRequestId send(HttpRequest request, HttpCallback done, uint64_t owner = 0) override;
    void cancel(HttpRequestId id) override;
    void cancelOwner(uint64_t owner) override;
    size_t inFlight() const override;
    void shutdown() override;

    // What the browser gave back, made into the game's answer (also for tests of the rules).
    static HttpResponse toResponse(int status, std::string body, const std::string& rawHeaders,
                                   size_t maxBodyBytes, bool timedOut);

    struct InFlight;

private:
    void _post(HttpRequestId id, HttpResponse response);

    TaskQueue& _answers;
    std::shared_ptr<HttpWaiting> _callbacks = std::make_shared<HttpWaiting>();
    HttpRequestId _next = 1;
    bool _closed = false;
};

}  // namespace tw
