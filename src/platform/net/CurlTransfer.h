#pragma once
#include <curl/curl.h>

#include <string>

#include "engine/Http.h"

namespace tw {

// One request on one curl easy handle: its options, the answer as it arrives, the outcome.
// Lives on the worker thread from submission to completion.
class CurlTransfer {
public:
    CurlTransfer(HttpRequestId id, HttpRequest request, const std::string& userAgent,
                 const std::string& caFile);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    HttpRequestId id() const { return _id; }
    CURL* handle() const { return _easy; }
    // False with a message when the handle could not be made or set up.
    bool ready(std::string& error) const;
    // The answer once curl reports the transfer done with `code`.
    HttpResponse finish(CURLcode code);

private:
    static size_t onBody(char* data, size_t size, size_t count, void* self);
    static size_t onHeader(char* data, size_t size, size_t count, void* self);

    HttpRequestId _id;
    HttpRequest _request;
    HttpResponse _response;
    CURL* _easy = nullptr;
    curl_slist* _headers = nullptr;
    char _errorBuffer[CURL_ERROR_SIZE] = {};
    std::string _setupError;
    bool _tooLarge = false;
};

}  // namespace tw
