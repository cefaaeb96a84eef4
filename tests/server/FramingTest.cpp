// Requests that two HTTP readers could frame differently are refused and their connection
// closed, so that nothing sent after them is ever taken for a request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/RawConnection.h"
#include "server/ServerFixture.h"

namespace tw::test {
namespace {

// One refused request and the status it must get. The test adds the empty line between head and
// body itself, so head must end with the line break of its last header.
struct BadFrame {
    const char* what;
    std::string head;  // request line and headers, without the empty line
    std::string body;
    int status;
};

// Ends after a complete header line, so a case can append its own headers directly.
const std::string kLogin =
    "POST /login/1 HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n";

std::vector<BadFrame> badFrames() {
    std::string manyHeaders = "GET /health HTTP/1.1\r\nHost: x\r\n";
    // With Host that is 201 headers but only about 2 KB, so it is their number and not their size
    // that calls for the 431.
    for (int i = 0; i < 200; ++i) manyHeaders += "X-H" + std::to_string(i) + ": v\r\n";
    // Some bodies are shorter than announced on purpose: the chunk size FFFFFFF stands for
    // 268,435,455 bytes and only three follow, so the 413 must come from the size line alone. The
    // 23-digit length does not fit in 64 bits and still has to count as too large, not as
    // malformed.
    return {
        {"two lengths", kLogin + "Content-Length: 3\r\nContent-Length: 3\r\n", "a=b", 400},
        {"two different lengths", kLogin + "Content-Length: 3\r\nContent-Length: 0\r\n", "a=b", 400},
        {"length beside chunked", kLogin + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n", "0\r\n\r\n",
         400},
        {"chunked beside length", kLogin + "Transfer-Encoding: chunked\r\nContent-Length: 3\r\n", "0\r\n\r\n",
         400},
        {"plus sign", kLogin + "Content-Length: +3\r\n", "a=b", 400},
        {"minus sign", kLogin + "Content-Length: -3\r\n", "a=b", 400},
        {"leading zeros", kLogin + "Content-Length: 003\r\n", "a=b", 400},
        {"a list", kLogin + "Content-Length: 3, 3\r\n", "a=b", 400},
        {"not a number", kLogin + "Content-Length: abc\r\n", "a=b", 400},
        {"trailing letters", kLogin + "Content-Length: 3x\r\n", "a=b", 400},
        {"empty length", kLogin + "Content-Length: \r\n", "a=b", 400},
        {"folded line", kLogin + "X-Note: first\r\n second\r\nContent-Length: 3\r\n", "a=b", 400},
        {"space before colon", kLogin + "Content-Length : 3\r\n", "a=b", 400},
        {"bare LF", "GET /health HTTP/1.1\r\nHost: x\nX-A: b\r\n", "", 400},
        {"no host", "GET /health HTTP/1.1\r\n", "", 400},
        {"two hosts", "GET /health HTTP/1.1\r\nHost: x\r\nHost: y\r\n", "", 400},
        {"garbage request line", "GET /health\r\nHost: x\r\n", "", 400},
        {"unknown coding", kLogin + "Transfer-Encoding: gzip\r\n", "a=b", 501},
        {"bad chunk size", kLogin + "Transfer-Encoding: chunked\r\n", "+3\r\na=b\r\n0\r\n\r\n", 400},
        {"too many headers", manyHeaders, "", 431},
        {"other version", "GET /health HTTP/2.0\r\nHost: x\r\n", "", 505},
        {"body too large", kLogin + "Content-Length: 2000000\r\n", "a=b", 413},
        {"huge length", kLogin + "Content-Length: 99999999999999999999999\r\n", "a=b", 413},
        {"chunked too large", kLogin + "Transfer-Encoding: chunked\r\n", "FFFFFFF\r\na=b", 413},
    };
}

using Framing = ServerFixture;

TEST_P(Framing, IllFramedRequestsAreRefusedAndTheirConnectionClosed) {
    // The request that follows must never be answered: it could be smuggled inside the bad one.
    const std::string smuggled = "GET /health HTTP/1.1\r\nHost: x\r\n\r\n";
    for (const BadFrame& f : badFrames()) {
        // Each case needs a new connection, since the server closes the one it refused.
        RawConnection c(server->process().port());
        ASSERT_TRUE(c.connected()) << f.what;
        // Everything goes out in one write, so the second request can already be waiting in the
        // server's input when the first is refused.
        ASSERT_TRUE(c.trySend(f.head + "\r\n" + f.body + smuggled)) << f.what;
        const std::string in = c.readUntil("\r\n\r\n");
        EXPECT_EQ(in.rfind("HTTP/1.1 " + std::to_string(f.status) + " ", 0), 0u) << f.what << ": " << in;
        EXPECT_NE(in.find("Connection: close\r\n"), std::string::npos) << f.what;
        // Asks for two answers so that a reply to the second request would have time to show up.
        // The part already read is put in front, because the count must cover the whole stream.
        EXPECT_EQ(RawConnection::answersIn(in + c.readAnswers(2)), 1) << f.what;
        EXPECT_TRUE(c.closedByPeer()) << f.what;
    }
    // After all the refusals the server must still serve a well-formed request.
    EXPECT_EQ(server->request("GET", "/health").status, 200);
}

TEST_P(Framing, ChunkedBodiesAndLeadingEmptyLinesAreRead) {
    Account a = server->registerUser("chunk_user");
    RawConnection c(server->process().port());
    const std::string body = "total_ruby=41&user_exp=3";
    // The 24 bytes of the body are split into chunks of 5 and 19. Sizes are hexadecimal, so 19 is
    // written as 13. The message also carries an empty line before the request line, a chunk
    // extension (note=x) and a trailer after the last chunk, all of which the reader must skip
    // without taking them for data.
    c.send("\r\nPOST /savedata/" + a.userId + " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + a.token +
           "\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n" + body.substr(0, 5) + "\r\n" + "13;note=x\r\n" +
           body.substr(5) + "\r\n0\r\nX-Trailer: t\r\n\r\n");
    const std::string in = c.readAnswers(1);
    ASSERT_EQ(RawConnection::answersIn(in), 1) << in;
    EXPECT_NE(in.find("\"errorcode\":1"), std::string::npos) << in;
    // The first chunk ends inside the field name, after "total", so the value 41 is stored only if
    // the chunks were joined without a gap.
    EXPECT_EQ(server->post("/getuserdata/" + a.userId, {}, a.token).data()["user_data"]["total_ruby"], 41);
}

INSTANTIATE_TEST_SUITE_P(Storage, Framing, ::testing::Values("sqlite"), storageName);

}  // namespace
}  // namespace tw::test
