/*
 * Runs all transfers on one thread. submit() and abort() only add to lists under _mutex and wake
 * that thread; its loop takes the lists over, lets curl move data, hands finished answers to
 * _onDone and sleeps until there is more to do. _active needs no lock, because only the worker
 * touches it until stop() has joined the thread.
 */
#include "platform/net/CurlWorker.h"

#include <spdlog/spdlog.h>

#include "platform/net/CurlTransfer.h"

namespace tw {

namespace {
// The platform's limit per server: more parallel requests wait for a free connection.
constexpr long kConnectionsPerHost = 8;
}  // namespace

CurlWorker::CurlWorker(std::string userAgent, std::string caFile, OnDone onDone)
    : _userAgent(std::move(userAgent)), _caFile(std::move(caFile)), _onDone(std::move(onDone)) {
    _multi = curl_multi_init();
    if (!_multi) {
        spdlog::error("http: curl could not start; every request will fail");
        return;
    }
    curl_multi_setopt(_multi, CURLMOPT_MAX_HOST_CONNECTIONS, kConnectionsPerHost);
    _thread = std::thread([this] { _run(); });
}

CurlWorker::~CurlWorker() { stop(); }

void CurlWorker::submit(HttpRequestId id, HttpRequest request) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_stopping) return;
        _incoming.emplace_back(id, std::move(request));
    }
    // curl remembers a wakeup sent while the thread is not sleeping: its next poll then returns at
    // once, so the command does not wait.
    if (_multi) curl_multi_wakeup(_multi);
}

void CurlWorker::abort(HttpRequestId id) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_stopping) return;
        _aborts.push_back(id);
    }
    if (_multi) curl_multi_wakeup(_multi);
}

void CurlWorker::stop() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_stopping) return;
        _stopping = true;
    }
    if (!_multi) return;
    curl_multi_wakeup(_multi);
    if (_thread.joinable()) _thread.join();
    // Safe to touch _active now that the thread has ended. Each handle leaves the multi handle
    // before it is freed, and the multi handle goes last.
    for (auto& [id, t] : _active) curl_multi_remove_handle(_multi, t->handle());
    _active.clear();
    curl_multi_cleanup(_multi);
    _multi = nullptr;
}

void CurlWorker::_takeCommands() {
    std::vector<std::pair<HttpRequestId, HttpRequest>> incoming;
    std::vector<HttpRequestId> aborts;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Taken over by swapping, so the lock is not held while transfers are set up or _onDone
        // runs.
        incoming.swap(_incoming);
        aborts.swap(_aborts);
    }
    for (auto& [id, request] : incoming) {
        auto t = std::make_unique<CurlTransfer>(id, std::move(request), _userAgent, _caFile);
        std::string error;
        // error stays empty when it is curl_multi_add_handle that fails, hence the general text
        // below.
        if (!t->ready(error) || curl_multi_add_handle(_multi, t->handle()) != CURLM_OK) {
            HttpResponse r;
            r.error = error.empty() ? "could not start the request" : error;
            _onDone(id, std::move(r));
            continue;
        }
        _active.emplace(id, std::move(t));
    }
    // An abort may name a request submitted in the same batch: it was added just above.
    for (HttpRequestId id : aborts) {
        auto it = _active.find(id);
        if (it == _active.end()) continue;
        curl_multi_remove_handle(_multi, it->second->handle());
        _active.erase(it);
    }
}

void CurlWorker::_collectDone() {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(_multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CurlTransfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
        // Copied now, since msg is no longer valid once its handle is removed.
        CURLcode code = msg->data.result;
        if (!t) continue;
        auto it = _active.find(t->id());
        if (it == _active.end()) continue;
        HttpResponse r = t->finish(code);
        curl_multi_remove_handle(_multi, t->handle());
        // Erasing the entry destroys t, so the id is read first.
        HttpRequestId id = t->id();
        _active.erase(it);
        _onDone(id, std::move(r));
    }
}

void CurlWorker::_run() {
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_stopping) return;
        }
        _takeCommands();
        int running = 0;
        curl_multi_perform(_multi, &running);
        _collectDone();
        // Sleeps until a socket is ready, curl's next timeout, or a wakeup from submit/abort.
        int timeoutMs = 1000;
        long curlTimeout = -1;
        // curl gives -1 when it has no timer, which leaves the wait at 1000 ms. 250 shortens it to
        // 250, and 0 skips the poll because work is due now.
        curl_multi_timeout(_multi, &curlTimeout);
        if (curlTimeout >= 0 && curlTimeout < timeoutMs) timeoutMs = int(curlTimeout);
        if (timeoutMs > 0) curl_multi_poll(_multi, nullptr, 0, timeoutMs, nullptr);
    }
}

}  // namespace tw
