#pragma once
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tw {

using HttpRequestId = uint64_t;  // 0 is never a valid id

// Header names compare without case.
inline bool headerNameEquals(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
    }
    return true;
}

struct HttpHeader {
    std::string name, value;
    bool operator==(const HttpHeader&) const = default;
};

enum class HttpMethod { Get, Post };

// One request. Only http:// and https:// addresses are sent; any other is answered with a
// transport error. Redirects are followed only to http:// and https://.
struct HttpRequest {
    static constexpr size_t kDefaultMaxBodyBytes = size_t(1) << 20;  // API answers

    HttpMethod method = HttpMethod::Get;
    std::string url;
    std::vector<HttpHeader> headers;
    std::string body;  // sent unchanged (Post only)
    // A larger answer body is refused with a transport error; set it higher for pictures.
    size_t maxBodyBytes = kDefaultMaxBodyBytes;
    // Zero or less: no limit of our own (curl still gives up connecting after 300 s).
    double timeoutSeconds = 30;         // whole request, connect included
    double connectTimeoutSeconds = 10;  // TCP and TLS set-up
};

struct HttpResponse {
    int status = 0;     // HTTP status; 0 when no HTTP answer arrived
    std::string error;  // transport error text; empty when an HTTP answer arrived
    std::string body;   // the answer's bytes, unchanged (not checked as text)
    std::vector<HttpHeader> headers;

    bool transportFailed() const { return !error.empty(); }
    // Failed on the transport or with a status outside 2xx.
    bool failed() const { return transportFailed() || status < 200 || status > 299; }
    // What to show or log for a failed request: the transport error, else the status line.
    std::string errorText() const {
        if (!error.empty()) return error;
        if (failed()) return "HTTP error " + std::to_string(status);
        return {};
    }
    // First header of that name (names compare without case); empty when absent.
    std::string header(const std::string& name) const {
        for (const auto& h : headers) {
            if (headerNameEquals(h.name, name)) return h.value;
        }
        return {};
    }
};

using HttpCallback = std::function<void(const HttpResponse&)>;

// The game's HTTP client. Requests run off the main thread; `done` runs exactly once on the
// main thread, from the engine's task queue, unless the request is cancelled first: by
// cancel(), by the destruction of its owner node (like timers), or by shutdown(). A
// cancelled request never calls back.
class Http {
public:
    static constexpr const char* kFormContentType = "application/x-www-form-urlencoded";

    virtual ~Http() = default;

    // owner: a node id whose destruction drops the answer, or 0 for code that outlives scenes.
    virtual HttpRequestId send(HttpRequest request, HttpCallback done, uint64_t owner = 0) = 0;
    virtual void cancel(HttpRequestId id) = 0;  // unknown or finished ids are ignored
    virtual void cancelOwner(uint64_t owner) = 0;
    // Requests sent and not yet answered or cancelled.
    virtual size_t inFlight() const = 0;
    // Cancels everything and stops the client's threads; later sends answer nothing.
    virtual void shutdown() = 0;

    // A POST of an URL-encoded form body (already encoded by the caller).
    HttpRequestId postForm(const std::string& url, std::string formBody, HttpCallback done,
                           uint64_t owner = 0, std::vector<HttpHeader> headers = {}) {
        HttpRequest r;
        r.method = HttpMethod::Post;
        r.url = url;
        r.body = std::move(formBody);
        r.headers = std::move(headers);
        bool typed = false;
        for (const auto& h : r.headers) typed = typed || headerNameEquals(h.name, "content-type");
        if (!typed) r.headers.push_back({"Content-Type", kFormContentType});
        return send(std::move(r), std::move(done), owner);
    }
    // A GET of bytes (pictures): maxBodyBytes bounds what is kept.
    HttpRequestId getBytes(const std::string& url, size_t maxBodyBytes, HttpCallback done,
                           uint64_t owner = 0) {
        HttpRequest r;
        r.url = url;
        r.maxBodyBytes = maxBodyBytes;
        return send(std::move(r), std::move(done), owner);
    }
};

}  // namespace tw
