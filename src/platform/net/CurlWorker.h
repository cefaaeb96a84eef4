#pragma once
#include <curl/curl.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/Http.h"

namespace tw {

class CurlTransfer;

// The thread that runs every transfer on one curl multi handle (which keeps connections
// open for reuse). Any thread may submit or abort; `onDone` runs on the worker thread.
class CurlWorker {
public:
    using OnDone = std::function<void(HttpRequestId, HttpResponse)>;
    CurlWorker(std::string userAgent, std::string caFile, OnDone onDone);
    ~CurlWorker();  // stop()
    CurlWorker(const CurlWorker&) = delete;
    CurlWorker& operator=(const CurlWorker&) = delete;

    bool running() const { return _multi != nullptr; }
    void submit(HttpRequestId id, HttpRequest request);
    // The transfer is dropped without an answer (if it has not finished yet).
    void abort(HttpRequestId id);
    // Drops every transfer and joins the thread; no onDone runs after it returns.
    void stop();

private:
    void _run();
    void _takeCommands();
    void _collectDone();

    std::string _userAgent;
    std::string _caFile;
    OnDone _onDone;
    CURLM* _multi = nullptr;
    std::thread _thread;

    std::mutex _mutex;  // guards the three below
    std::vector<std::pair<HttpRequestId, HttpRequest>> _incoming;
    std::vector<HttpRequestId> _aborts;
    bool _stopping = false;

    // Worker thread only.
    std::unordered_map<HttpRequestId, std::unique_ptr<CurlTransfer>> _active;
};

}  // namespace tw
