/*
 * Carries one HTTP request through curl. The constructor sets every option and notes the first
 * problem in _setupError, which ready() reports before the handle is used. While the transfer
 * runs, curl calls onHeader() and onBody() with this object to gather the answer, and finish()
 * turns the result code into either that answer or an error text. curl holds pointers to this
 * object and its members, so it must not move or die before the handle does.
 */
#include "platform/net/CurlTransfer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>

namespace tw {

namespace {
long millis(double seconds) {
    // Zero or less means no limit, which curl spells 0.
    if (seconds <= 0) return 0;
    // Anything above zero stays at least 1 ms, because a value cut down to 0 would switch the
    // limit off: 0.0004 s gives 1, 2.5 s gives 2500.
    return std::max(1L, long(seconds * 1000));
}
// A line break inside a header would start another one, and a NUL would cut it short.
bool cleanHeaderText(const std::string& s) {
    return s.find_first_of("\r\n", 0) == std::string::npos && s.find('\0') == std::string::npos;
}
}  // namespace

CurlTransfer::CurlTransfer(HttpRequestId id, HttpRequest request, const std::string& userAgent,
                           const std::string& caFile)
    : _id(id), _request(std::move(request)) {
    _easy = curl_easy_init();
    if (!_easy) {
        _setupError = "could not start the request";
        return;
    }
    CURL* e = _easy;
    curl_easy_setopt(e, CURLOPT_URL, _request.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, millis(_request.connectTimeoutSeconds));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, millis(_request.timeoutSeconds));
    curl_easy_setopt(e, CURLOPT_USERAGENT, userAgent.c_str());
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");  // every encoding curl can decode
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, _errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlTransfer::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &CurlTransfer::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    // An announced length over the limit is refused before any byte of the body arrives.
    if (_request.maxBodyBytes > 0 && _request.maxBodyBytes < size_t(INT64_MAX)) {
        // A limit of 0 is not passed on, as curl would read it as no limit; onBody() still
        // enforces it.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(_request.maxBodyBytes));
    }
    // Lets the worker find its way from a finished curl handle back to this object.
    curl_easy_setopt(e, CURLOPT_PRIVATE, this);

    for (const auto& h : _request.headers) {
        if (h.name.empty() || h.name.find(':') != std::string::npos || !cleanHeaderText(h.name) ||
            !cleanHeaderText(h.value)) {
            _setupError = fmt::format("bad request header \"{}\"", h.name);
            return;
        }
        // curl takes "Name:" with nothing after it as an order to leave that header out; "Name;"
        // sends it with an empty value.
        std::string line = h.value.empty() ? h.name + ";" : h.name + ": " + h.value;
        _headers = curl_slist_append(_headers, line.c_str());
    }
    if (_request.method == HttpMethod::Post) {
        // Without this curl waits up to a second for a "100 Continue" before larger bodies.
        _headers = curl_slist_append(_headers, "Expect:");
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // curl keeps only the pointer, so the body has to stay in _request, unchanged, until the
        // transfer is over.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, _request.body.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(_request.body.size()));
    } else {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    if (_headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, _headers);
}

CurlTransfer::~CurlTransfer() {
    // The handle goes first because it still refers to the header list. Freeing a null list does
    // nothing.
    if (_easy) curl_easy_cleanup(_easy);
    curl_slist_free_all(_headers);
}

bool CurlTransfer::ready(std::string& error) const {
    if (_setupError.empty()) return true;
    error = _setupError;
    return false;
}

size_t CurlTransfer::onBody(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<CurlTransfer*>(self);
    size_t n = size * count;
    // Catches what an announced length does not cover, such as chunked or decompressed data. With
    // a limit of 100 and 90 bytes held, a piece of 10 fits and one of 11 stops the transfer.
    if (t->_response.body.size() + n > t->_request.maxBodyBytes) {
        t->_tooLarge = true;
        return CURL_WRITEFUNC_ERROR;  // curl stops the transfer
    }
    t->_response.body.append(data, n);
    return n;
}

size_t CurlTransfer::onHeader(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<CurlTransfer*>(self);
    size_t n = size * count;
    std::string_view line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        // A new answer (after a redirect or an interim answer): only the last one counts.
        t->_response.headers.clear();
        return n;
    }
    auto colon = line.find(':');
    // Returning n tells curl the line was handled, even when it is skipped; a different value
    // would abort the transfer.
    if (colon == std::string_view::npos || colon == 0) return n;
    // Bound what a hostile server can make us keep in headers too.
    if (t->_response.headers.size() >= 200) return n;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    t->_response.headers.push_back({std::string(line.substr(0, colon)), std::string(value)});
    return n;
}

HttpResponse CurlTransfer::finish(CURLcode code) {
    HttpResponse r = std::move(_response);
    // Tested before the general case because curl reports a stop from onBody() merely as a write
    // error.
    if (_tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        r = HttpResponse{};
        r.error = fmt::format("answer too large (over {} bytes)", _request.maxBodyBytes);
        return r;
    }
    if (code != CURLE_OK) {
        std::string detail = _errorBuffer;
        r = HttpResponse{};
        r.error = detail.empty() ? curl_easy_strerror(code) : detail;
        return r;
    }
    long status = 0;
    curl_easy_getinfo(_easy, CURLINFO_RESPONSE_CODE, &status);
    // A status such as 404 is still an answer: it keeps its headers and body and has no error
    // text.
    r.status = int(status);
    return r;
}

}  // namespace tw
