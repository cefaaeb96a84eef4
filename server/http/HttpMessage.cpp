/*
 * Turns responses into the bytes sent on a connection and looks up request headers. An error
 * answer of the connection layer starts in errorResponse, which wraps the reason phrase in a JSON
 * envelope, and like other responses it takes its wire form from serializeResponse. The functions
 * share no state, so threads may call them at once on separate messages.
 */
#include "http/HttpMessage.h"

#include "protocol/Wire.h"

namespace tw::server {

// The match is exact and the first one wins; the pointer leads into `headers` and lasts only while
// that vector is unchanged.
const std::string* HttpRequest::header(std::string_view lowerName) const {
    for (const auto& [name, value] : headers) {
        if (name == lowerName) return &value;
    }
    return nullptr;
}

std::string_view reasonPhrase(int status) {
    switch (status) {
        case 100:
            return "Continue";
        case 200:
            return "OK";
        case 304:
            return "Not Modified";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 413:
            return "Payload Too Large";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 503:
            return "Service Unavailable";
        case 505:
            return "HTTP Version Not Supported";
        default:
            return "Unknown";
    }
}

std::string serializeResponse(const HttpResponse& res, bool headRequest, bool close, bool http10) {
    std::string out;
    out.reserve(160 + res.body.size());
    out += "HTTP/1.1 ";
    out += std::to_string(res.status);
    out += ' ';
    out += reasonPhrase(res.status);
    out += "\r\nContent-Type: ";
    out += res.contentType;
    out += "\r\n";
    // A 304 carries no body, and a length would claim the size of the one it stands for.
    if (res.status != 304) {
        out += "Content-Length: ";
        out += std::to_string(res.body.size());
        out += "\r\n";
    }
    for (const auto& [name, value] : res.headers) {
        out += name;
        out += ": ";
        out += value;
        out += "\r\n";
    }
    // `close` wins over `http10`. An HTTP/1.1 connection persists by default, so keeping one needs
    // no header.
    if (close) {
        out += "Connection: close\r\n";
    } else if (http10) {
        out += "Connection: keep-alive\r\n";
    }
    out += "\r\n";
    // For HEAD the Content-Length above still gives the size of the body left out here.
    if (!headRequest) out += res.body;
    return out;
}

HttpResponse errorResponse(int status) {
    HttpResponse res;
    res.status = status;
    res.body = dumpJson(failEnvelope(std::string(reasonPhrase(status))));
    return res;
}

}  // namespace tw::server
