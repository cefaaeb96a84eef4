/*
 * Sends requests through emscripten_fetch and turns their outcomes into HttpResponse values. send
 * files the callback under a new id, checks address and headers, then hands the browser an
 * InFlight; finished takes it back, builds the response with toResponse and posts it to the task
 * queue. Requests refused by the checks take the same queue route. Cancelling or shutting down
 * drops callbacks from the shared HttpWaiting, while running fetches go on to their end.
 */
#include "platform/web/WebHttp.h"

#include <emscripten.h>
#include <emscripten/fetch.h>
#include <spdlog/spdlog.h>

#include <cstring>
#include <vector>

#include "platform/net/HttpUrl.h"

// XMLHttpRequest throws on an address or header it cannot use, which would stop the page:
// such requests are answered as failures before they reach it.
EM_JS(int, tw_url_usable, (const char* url), {
    try {
        new URL(UTF8ToString(url));
        return 1;
    } catch (e) {
        return 0;
    }
});

namespace tw {

// One fetch: owns what the browser reads while it runs (URL, headers, body), and reaches the
// client only through a weak pointer, so an answer after shutdown goes nowhere.
struct WebHttp::InFlight {
    HttpRequestId id;
    std::weak_ptr<HttpWaiting> callbacks;
    TaskQueue* answers;
    size_t maxBodyBytes;
    std::string body;
    std::vector<std::string> headerText;
    // Name, value, name, value, then a null that ends the list. These point into headerText, which
    // must not change afterwards.
    std::vector<const char*> headerPtrs;
};

namespace {

// An HTTP token: printable ASCII without space or separators, and not empty. "X-Id" passes, "X Id"
// and "X:Id" do not.
bool isToken(const std::string& s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (c <= 0x20 || c >= 0x7F || std::strchr("()<>@,;:\\\"/[]?={}", c)) return false;
    return true;
}

// A line break would end the header early, and a zero byte would cut the C string passed on. An
// empty value is fine.
bool isHeaderValue(const std::string& s) {
    for (unsigned char c : s)
        if (c == '\r' || c == '\n' || c == 0) return false;
    return true;
}

// Headers the browser sets itself and refuses from a page.
bool browserOwned(const std::string& name) {
    for (const char* n : {"content-length", "host", "connection", "user-agent", "accept-encoding",
                          "cookie", "origin", "referer"})
        if (headerNameEquals(name, n)) return true;
    return false;
}

// A line "A: 1" gives A with "1", and "B:" gives B with an empty value; lines with no name before
// a colon are skipped. A last line without a line break runs to the end of the text.
std::vector<HttpHeader> parseHeaders(const std::string& raw) {
    std::vector<HttpHeader> out;
    size_t i = 0;
    while (i < raw.size()) {
        size_t end = raw.find("\r\n", i);
        if (end == std::string::npos) end = raw.size();
        std::string line = raw.substr(i, end - i);
        i = end + 2;
        size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0) continue;
        std::string value = line.substr(colon + 1);
        size_t s = value.find_first_not_of(" \t");
        out.push_back({line.substr(0, colon), s == std::string::npos ? "" : value.substr(s)});
    }
    return out;
}

// Runs for success and error alike. The response is copied out before the close, which frees the
// fetch's data, and the fields of f are copied before its delete.
void finished(emscripten_fetch_t* fetch) {
    auto* f = static_cast<WebHttp::InFlight*>(fetch->userData);
    std::string raw;
    if (size_t n = emscripten_fetch_get_response_headers_length(fetch)) {
        raw.resize(n + 1);
        emscripten_fetch_get_response_headers(fetch, raw.data(), raw.size());
        raw.resize(std::strlen(raw.c_str()));
    }
    // A timed-out XMLHttpRequest ends with status 0 and no text.
    bool timedOut = fetch->status == 0 && fetch->readyState == 4 && std::strlen(fetch->statusText) == 0;
    HttpResponse r = WebHttp::toResponse(fetch->status, std::string(fetch->data, size_t(fetch->numBytes)), raw,
                                         f->maxBodyBytes, timedOut);
    emscripten_fetch_close(fetch);
    auto weak = f->callbacks;
    HttpRequestId id = f->id;
    TaskQueue* answers = f->answers;
    delete f;
    if (weak.expired()) return;
    HttpWaiting::post(*answers, weak, id, std::move(r));
}

}  // namespace

// Only status 0 and an oversized body become errors; a 404 keeps its status, body and headers.
// With a limit of 10, a body of 10 bytes passes and 11 is refused, though already downloaded.
HttpResponse WebHttp::toResponse(int status, std::string body, const std::string& rawHeaders, size_t maxBodyBytes,
                                 bool timedOut) {
    HttpResponse r;
    if (status == 0) {
        r.error = timedOut ? "timed out" : "no answer from the server (offline or refused)";
        return r;
    }
    if (body.size() > maxBodyBytes) {
        r.error = "answer body over the limit of " + std::to_string(maxBodyBytes) + " bytes";
        return r;
    }
    r.status = status;
    r.body = std::move(body);
    r.headers = parseHeaders(rawHeaders);
    return r;
}

WebHttp::WebHttp(TaskQueue& answers) : _answers(answers) {}

WebHttp::~WebHttp() { shutdown(); }

void WebHttp::_post(HttpRequestId id, HttpResponse response) {
    HttpWaiting::post(_answers, _callbacks, id, std::move(response));
}

// Returns 0 after shutdown, without keeping done; real ids start at 1. The callback is filed
// before the checks, so a refusal finds it when posted.
HttpRequestId WebHttp::send(HttpRequest request, HttpCallback done, uint64_t owner) {
    if (_closed) return 0;
    HttpRequestId id = _next++;
    _callbacks->waiting[id] = {owner, std::move(done)};
    if (!isHttpUrl(request.url) || !tw_url_usable(request.url.c_str())) {
        HttpResponse r;
        r.error = "unsupported address (only http:// and https://)";
        _post(id, std::move(r));
        return id;
    }
    for (const auto& h : request.headers) {
        if (!isToken(h.name) || !isHeaderValue(h.value)) {
            HttpResponse r;
            r.error = "request header not sendable: " + h.name.substr(0, 40);
            _post(id, std::move(r));
            return id;
        }
    }
    auto* f = new InFlight{id, _callbacks, &_answers, request.maxBodyBytes, std::move(request.body), {}, {}};
    for (const auto& h : request.headers) {
        if (browserOwned(h.name)) continue;
        f->headerText.push_back(h.name);
        f->headerText.push_back(h.value);
    }
    // Only once headerText is complete: a growing vector moves its strings, and short ones hold
    // their characters inside themselves, so earlier pointers would dangle.
    for (const auto& s : f->headerText) f->headerPtrs.push_back(s.c_str());
    f->headerPtrs.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, request.method == HttpMethod::Post ? "POST" : "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.requestHeaders = f->headerPtrs.data();
    if (request.method == HttpMethod::Post) {
        attr.requestData = f->body.data();
        attr.requestDataSize = f->body.size();
    }
    // Seconds to milliseconds, so 2 becomes 2000; zero or less sets 0, which means no limit.
    attr.timeoutMSecs = request.timeoutSeconds > 0 ? unsigned(request.timeoutSeconds * 1000) : 0;
    attr.userData = f;
    attr.onsuccess = finished;
    attr.onerror = finished;  // 4xx and 5xx land here too, with their status and body
    emscripten_fetch(&attr, request.url.c_str());
    return id;
}

// The browser finishes the fetch either way; only its answer is dropped.
void WebHttp::cancel(HttpRequestId id) { _callbacks->waiting.erase(id); }

void WebHttp::cancelOwner(uint64_t owner) {
    _callbacks->dropOwner(owner, [](HttpRequestId) {});
}

// Counts waiting callbacks, not running fetches: a cancelled request leaves the count at once.
size_t WebHttp::inFlight() const { return _callbacks->waiting.size(); }

// A fresh HttpWaiting, rather than none, keeps cancel and inFlight usable afterwards.
void WebHttp::shutdown() {
    if (_closed) return;
    _closed = true;
    _callbacks->waiting.clear();
    _callbacks = std::make_shared<HttpWaiting>();  // answers still coming find nothing
}

}  // namespace tw
