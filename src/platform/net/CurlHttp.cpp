/*
 * Main-thread side of the HTTP client: it gives out request ids, keeps the callbacks and leaves
 * the transfers to a CurlWorker. A callback is stored under its id before the request goes
 * anywhere, so even the quickest answer finds it. The worker's answers and the refusals made here
 * both return through _post().
 */
#include "platform/net/CurlHttp.h"

#include <curl/curl.h>
#include <spdlog/spdlog.h>

#include <mutex>

#include "platform/net/CurlWorker.h"
#include "platform/net/HttpUrl.h"

namespace tw {

namespace {
void initCurlOnce() {
    // curl_global_init has to come before the first handle, and once is enough however many
    // clients are made.
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) spdlog::error("http: curl_global_init failed");
    });
}
}  // namespace

CurlHttp::CurlHttp(TaskQueue& answers, std::string userAgent, std::string caFile) : _answers(answers) {
    initCurlOnce();
    _worker =
        std::make_unique<CurlWorker>(std::move(userAgent), std::move(caFile),
                                     [this](HttpRequestId id, HttpResponse r) { _post(id, std::move(r)); });
}

CurlHttp::~CurlHttp() { shutdown(); }

void CurlHttp::_post(HttpRequestId id, HttpResponse response) {
    HttpWaiting::post(_answers, _callbacks, id, std::move(response));
}

HttpRequestId CurlHttp::send(HttpRequest request, HttpCallback done, uint64_t owner) {
    // 0 stands for a request that was not taken; real ids start at 1.
    if (_closed) return 0;
    HttpRequestId id = _next++;
    _callbacks->waiting[id] = {owner, std::move(done)};
    if (!isHttpUrl(request.url)) {
        // Refused here, but answered like any other failure: later, on the main thread.
        HttpResponse r;
        r.error = "unsupported address (only http:// and https://)";
        _post(id, std::move(r));
        return id;
    }
    if (!_worker->running()) {
        HttpResponse r;
        r.error = "HTTP client unavailable";
        _post(id, std::move(r));
        return id;
    }
    _worker->submit(id, std::move(request));
    return id;
}

void CurlHttp::cancel(HttpRequestId id) {
    // The worker hears of it only if the callback was still waiting; any other id is ignored.
    if (_callbacks->waiting.erase(id) && _worker) _worker->abort(id);
}

void CurlHttp::cancelOwner(uint64_t owner) {
    _callbacks->dropOwner(owner, [this](HttpRequestId id) {
        if (_worker) _worker->abort(id);
    });
}

size_t CurlHttp::inFlight() const { return _callbacks->waiting.size(); }

void CurlHttp::shutdown() {
    if (_closed) return;
    _closed = true;
    if (_worker) _worker->stop();  // joins: nothing is posted after this
    _callbacks->waiting.clear();
}

}  // namespace tw
