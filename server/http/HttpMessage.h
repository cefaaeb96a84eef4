#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tw::server {

struct HttpRequest {
    std::string method;
    std::string target;  // as sent
    std::string path;    // the target without its query, percent-decoded
    int minorVersion = 1;
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    std::string body;
    bool keepAlive = true;
    bool expectContinue = false;
    std::string remoteAddress;

    // The value of a header (name in lower case); nullptr when absent.
    const std::string* header(std::string_view lowerName) const;
};

struct HttpResponse {
    int status = 200;
    std::string body;
    std::string contentType = "application/json; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> headers;
    bool close = false;  // the connection ends after this answer
};

// The answer on the wire: status line, headers, body (left out for HEAD). `close` adds
// "Connection: close"; an HTTP/1.0 client that may keep the connection gets "Connection: keep-alive".
std::string serializeResponse(const HttpResponse& res, bool headRequest, bool close, bool http10);

// An error answer of the connection layer, with a JSON envelope naming the problem.
HttpResponse errorResponse(int status);

std::string_view reasonPhrase(int status);

}  // namespace tw::server
