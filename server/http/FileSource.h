#pragma once
#include "http/HttpMessage.h"

namespace tw::server {

// What the HTTP layer serves at the addresses outside the API (the browser game's files). The
// layer that holds the files provides it, so the HTTP layer depends on no file store.
class FileSource {
public:
    virtual ~FileSource() = default;
    // The answer to a request for a file; any thread may call it.
    virtual HttpResponse serve(const HttpRequest& req) = 0;
};

}  // namespace tw::server
