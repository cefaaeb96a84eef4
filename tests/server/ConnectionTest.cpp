// One keep-alive connection spoken to byte by byte: requests sent together, a body in pieces,
// "Expect: 100-continue", and a connection closed after its answer.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "server/RawConnection.h"
#include "server/ServerFixture.h"

namespace tw::test {
namespace {

int countOf(const std::string& s, const std::string& what) {
    int n = 0;
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

using Connection = ServerFixture;

TEST_P(Connection, PipelinedSplitAndContinuedRequestsAreEachAnsweredInOrder) {
    Account a = server->registerUser("conn_user");
    const std::string auth = "Authorization: Bearer " + a.token + "\r\n";
    RawConnection c(server->process().port());
    ASSERT_TRUE(c.connected());

    // Three requests in one write: three answers, in order.
    c.send(formPost("/getuserdata/" + a.userId, "", auth) + "GET /health HTTP/1.1\r\nHost: x\r\n\r\n" +
           formPost("/savedata/" + a.userId, "total_ruby=77&user_exp=5", auth));
    std::string in = c.readAnswers(3);
    ASSERT_EQ(RawConnection::answersIn(in), 3) << in;
    EXPECT_LT(in.find("\"username\":\"conn_user\""), in.find("\"status\":\"ok\"")) << in;
    EXPECT_EQ(countOf(in, "\"errorcode\":1"), 2) << in;

    // A request whose head and body arrive apart, on the same connection.
    const std::string split = formPost("/getuserdata/" + a.userId, "user_id=" + a.userId, auth);
    c.send(split.substr(0, 40));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    c.send(split.substr(40, split.size() - 45));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    c.send(split.substr(split.size() - 5));
    in = c.readAnswers(1);
    ASSERT_EQ(RawConnection::answersIn(in), 1) << in;
    EXPECT_NE(in.find("\"total_ruby\":77"), std::string::npos) << in;

    // "Expect: 100-continue": the go-ahead comes before the body is sent.
    const std::string body = "total_ruby=88&user_exp=6";
    std::string head = formPost("/savedata/" + a.userId, body, auth + "Expect: 100-continue\r\n");
    head.resize(head.size() - body.size());
    c.send(head);
    const std::string go = c.readUntil("\r\n\r\n");
    EXPECT_NE(go.find("HTTP/1.1 100 Continue"), std::string::npos) << go;
    c.send(body);
    in = go + c.readAnswers(1);
    ASSERT_EQ(RawConnection::answersIn(in), 1) << in;
    EXPECT_NE(in.find("\"errorcode\":1"), std::string::npos) << in;

    // "Connection: close" is answered, then the server closes.
    c.send("GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(RawConnection::answersIn(c.readAnswers(1)), 1);
    EXPECT_TRUE(c.closedByPeer());
    EXPECT_EQ(server->post("/getuserdata/" + a.userId, {}, a.token).data()["user_data"]["total_ruby"], 88);
}

TW_BOTH_STORAGES(Connection);

}  // namespace
}  // namespace tw::test
