#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "http/HttpMessage.h"

namespace tw::server {

struct ParserLimits {
    std::size_t maxHeaderBytes = 16 * 1024;  // request line, headers and trailers together
    std::size_t maxHeaders = 100;
    std::size_t maxBodyBytes = 1024 * 1024;
};

// One HTTP/1.1 request read from a connection's buffer, strictly: anything a proxy and this
// server could frame differently (repeated or padded lengths, a length beside chunked coding,
// folded lines, bare CR or LF) is refused, and limits are checked before bytes are kept.
class RequestParser {
public:
    enum class Status { Incomplete, Complete, Failed };

    explicit RequestParser(ParserLimits limits) : _limits(limits) {}

    // Reads from `in` at `pos`, moving `pos` past the bytes it has taken. Complete: request()
    // holds the request; Failed: errorStatus() says which answer to give before closing.
    Status parse(const std::string& in, std::size_t& pos);

    // The head is read and the client waits for "100 Continue" before sending the body.
    bool wantsContinue() const { return _phase != Phase::Head && _request.expectContinue; }
    // Some byte of a request has arrived.
    bool started() const { return _started; }
    int errorStatus() const { return _error; }
    HttpRequest& request() { return _request; }
    // Ready for the next request on the connection.
    void reset();

private:
    enum class Phase { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailers, Done };

    Status _fail(int status);
    Status _parseHead(const std::string& in, std::size_t& pos);
    bool _readHead(std::string_view head);
    Status _parseChunked(const std::string& in, std::size_t& pos);

    ParserLimits _limits;
    Phase _phase = Phase::Head;
    HttpRequest _request;
    bool _started = false;
    int _error = 0;
    std::size_t _scanned = 0;  // bytes past `pos` already searched for the head's end
    uint64_t _length = 0;      // Content-Length, or what is left of the current chunk
    std::size_t _trailerBytes = 0;
};

}  // namespace tw::server
