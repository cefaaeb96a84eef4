// The request parser fed as a slow network feeds it: a byte at a time, split anywhere.
#include <gtest/gtest.h>

#include <string>

#include "http/RequestParser.h"

namespace tw::server {
namespace {

using Status = RequestParser::Status;

// Parses `wire` arriving `step` bytes at a time; returns the requests read, in order.
std::vector<HttpRequest> parseInSteps(const std::string& wire, std::size_t step, int& failedWith) {
    // One parser serves the whole stream, so what it has read of a request carries over from one
    // step to the next.
    RequestParser parser(ParserLimits{});
    std::vector<HttpRequest> out;
    std::string in;
    failedWith = 0;
    for (std::size_t at = 0; at < wire.size(); at += step) {
        in.append(wire, at, step);
        // One step can complete several requests, as when the whole wire arrives at once, so
        // parsing goes on until the parser asks for more bytes.
        for (;;) {
            std::size_t pos = 0;
            const Status s = parser.parse(in, pos);
            // The parser reports in pos how much it used. Just that much is dropped, and the rest
            // stays in front of the next bytes.
            in.erase(0, pos);
            if (s == Status::Failed) {
                failedWith = parser.errorStatus();
                return out;
            }
            if (s != Status::Complete) break;
            // The request is moved out before the reset that readies the parser for the next one.
            out.push_back(std::move(parser.request()));
            parser.reset();
        }
    }
    return out;
}

TEST(RequestParser, RequestsSplitAnywhereReadTheSameAsWhole) {
    // Three requests back to back. The second follows a stray line break, and its chunks of 4 and
    // hex A = 10 bytes join to "username=alice"; its %41 decodes to "A".
    const std::string wire =
        "POST /savedata/u1?x=1 HTTP/1.1\r\nHost: a\r\nContent-Length: 9\r\nAuthorization: Bearer t\r\n\r\n"
        "total=123"
        "\r\nPOST /login/%41b HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: Chunked\r\n\r\n"
        "4;ext=1\r\nuser\r\nA\r\nname=alice\r\n0\r\nX-T: 1\r\n\r\n"
        "GET /health HTTP/1.0\r\nConnection: keep-alive\r\n\r\n";
    for (std::size_t step : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, wire.size()}) {
        int failed = 0;
        auto reqs = parseInSteps(wire, step, failed);
        ASSERT_EQ(failed, 0) << "step " << step;
        ASSERT_EQ(reqs.size(), 3u) << "step " << step;
        EXPECT_EQ(reqs[0].path, "/savedata/u1");
        EXPECT_EQ(reqs[0].body, "total=123");
        ASSERT_NE(reqs[0].header("authorization"), nullptr);
        EXPECT_EQ(*reqs[0].header("authorization"), "Bearer t");
        EXPECT_TRUE(reqs[0].keepAlive);
        EXPECT_EQ(reqs[1].path, "/login/Ab");
        EXPECT_EQ(reqs[1].body, "username=alice");
        EXPECT_EQ(reqs[2].minorVersion, 0);
        // HTTP/1.0 closes by default, so this holds only because of the Connection header.
        EXPECT_TRUE(reqs[2].keepAlive);
    }
}

TEST(RequestParser, LimitsAreCheckedBeforeTheHeadIsWhole) {
    int failed = 0;
    // No end of head in sight: refused once the limit is passed, whatever follows.
    parseInSteps("GET / HTTP/1.1\r\nHost: a\r\nX: " + std::string(20000, 'a'), 1000, failed);
    EXPECT_EQ(failed, 431);
    // One byte over 1 MiB (1048576). No body is sent, so the refusal must come from the header
    // alone.
    parseInSteps("POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 1048577\r\n\r\n", 5, failed);
    EXPECT_EQ(failed, 413);
    // The first chunk of 0x80000 = 524288 bytes fits; the second would bring the body to 1048577.
    // Its data never arrives, so the size line is enough to refuse it.
    parseInSteps("POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n80000\r\n" +
                     std::string(0x80000, 'a') + "\r\n80001\r\n",
                 4096, failed);
    EXPECT_EQ(failed, 413);
}

}  // namespace
}  // namespace tw::server
