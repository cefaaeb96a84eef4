#pragma once
#include <memory>
#include <string>

#include "engine/Http.h"
#include "engine/HttpWaiting.h"
#include "engine/TaskQueue.h"

namespace tw {

class CurlWorker;

// The real HTTP client over libcurl, for the desktop and the headless backend. Transfers
// run on one worker thread; answers are posted to `answers` (the engine's task queue) and
// handed to their callback there, on the main thread, if the request is still wanted.
// Call send/cancel/shutdown from the main thread. shutdown() (or the destructor) must come
// before `answers` goes away.
class CurlHttp : public Http {
public:
    // caFile: a PEM file of the only certificate authorities to trust (tests); empty: the
    // system's.
    explicit CurlHttp(TaskQueue& answers, std::string userAgent = std::string("Twinline/") + TWINLINE_VERSION,
                      std::string caFile = "");
    ~CurlHttp() override;

    HttpRequestId send(HttpRequest request, HttpCallback done, uint64_t owner = 0) override;
    void cancel(HttpRequestId id) override;
    void cancelOwner(uint64_t owner) override;
    size_t inFlight() const override;
    void shutdown() override;

private:
    void _post(HttpRequestId id, HttpResponse response);

    TaskQueue& _answers;
    std::shared_ptr<HttpWaiting> _callbacks = std::make_shared<HttpWaiting>();
    std::unique_ptr<CurlWorker> _worker;
    HttpRequestId _next = 1;
    bool _closed = false;
};

}  // namespace tw
