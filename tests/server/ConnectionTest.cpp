// One keep-alive connection spoken to byte by byte: requests sent together, a body in pieces,
// "Expect: 100-continue", and a connection closed after its answer.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "server/ServerFixture.h"

namespace tw::test {
namespace {

// A plain blocking socket, owned by this object and closed with it. Nothing is kept between reads:
// each read starts with an empty string and returns all it took, including bytes past the answer
// that was waited for.
class RawConnection {
public:
    explicit RawConnection(int port) {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A constructor cannot use ASSERT macros, so the result is stored and the test has to
        // check connected() before it sends.
        _connected = ::connect(_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    }
    ~RawConnection() { ::close(_fd); }
    bool connected() const { return _connected; }
    void send(const std::string& s) {
        // MSG_NOSIGNAL turns a write to a closed peer into a failed check here instead of a
        // SIGPIPE that would end the test process.
        ASSERT_EQ(::send(_fd, s.data(), s.size(), MSG_NOSIGNAL), ssize_t(s.size()));
    }
    // Reads until `count` answers have fully arrived (by Content-Length) or 5 s pass.
    std::string readAnswers(int count) {
        return readWhile([&](const std::string& in) { return answersIn(in) < count; });
    }
    // Whatever arrives until `text` is in it, for at most 5 s.
    std::string readUntil(const std::string& text) {
        return readWhile([&](const std::string& in) { return in.find(text) == std::string::npos; });
    }
    template <class More>
    std::string readWhile(More more) {
        std::string in;
        // Each turn counts as 50 ms even when data came sooner, so 5 s is the upper bound: 100
        // turns of at most 4096 bytes. The condition is tested before each read, so nothing more
        // is taken once it is met.
        for (int waited = 0; waited < 5000 && more(in); waited += 50) {
            pollfd p{_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            char buf[4096];
            ssize_t n = ::recv(_fd, buf, sizeof(buf), 0);
            // 0 is a closed connection and a negative value an error. Either way the caller gets
            // what had arrived and judges it.
            if (n <= 0) break;
            in.append(buf, static_cast<std::size_t>(n));
        }
        return in;
    }
    // The peer closed: a read returns 0 within 3 s.
    bool closedByPeer() {
        // Read all expected answers first. A leftover byte makes recv return 1, and the connection
        // then counts as still open.
        pollfd p{_fd, POLLIN, 0};
        if (::poll(&p, 1, 3000) <= 0) return false;
        char c;
        return ::recv(_fd, &c, 1, 0) == 0;
    }

    // Counts complete answers from the front and stops at the first unfinished one. With the blank
    // line at offset 80 and a Content-Length of 15, the answer is complete once the text holds 80
    // + 4 + 15 = 99 bytes, and the search goes on from there.
    static int answersIn(const std::string& s) {
        int n = 0;
        std::size_t at = 0;
        for (;;) {
            std::size_t head = s.find("HTTP/1.1 ", at);
            if (head == std::string::npos) return n;
            // A 100 is an interim reply without a body and not the answer itself, so it is stepped
            // over and not counted.
            if (s.compare(head, 12, "HTTP/1.1 100") == 0) {
                at = head + 12;
                continue;
            }
            std::size_t end = s.find("\r\n\r\n", head);
            std::size_t len = s.find("Content-Length: ", head);
            // A Content-Length found beyond the blank line belongs to a body or to a later answer.
            // Waiting for the whole head also keeps a half-received number from being parsed.
            if (end == std::string::npos || len == std::string::npos || len > end) return n;
            std::size_t body = std::stoul(s.substr(len + 16));
            if (s.size() < end + 4 + body) return n;
            ++n;
            at = end + 4 + body;
        }
    }

private:
    int _fd = -1;
    bool _connected = false;
};

// `extra` holds whole header lines, each ending in CRLF, because it is placed directly before
// Content-Length.
std::string post(const std::string& path, const std::string& body, const std::string& extra = "") {
    return "POST " + path +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n" + extra +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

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
    c.send(post("/getuserdata/" + a.userId, "", auth) + "GET /health HTTP/1.1\r\nHost: x\r\n\r\n" +
           post("/savedata/" + a.userId, "total_ruby=77&user_exp=5", auth));
    std::string in = c.readAnswers(3);
    ASSERT_EQ(RawConnection::answersIn(in), 3) << in;
    // find gives the first position, so the smaller one was answered first.
    EXPECT_LT(in.find("\"username\":\"conn_user\""), in.find("\"status\":\"ok\"")) << in;
    // Two and not three, because the health answer is no envelope and has no errorcode.
    EXPECT_EQ(countOf(in, "\"errorcode\":1"), 2) << in;

    // A request whose head and body arrive apart, on the same connection.
    const std::string split = post("/getuserdata/" + a.userId, "user_id=" + a.userId, auth);
    // The first 40 bytes end inside the head and the last 5 are the end of the body. A request of
    // 300 bytes would go out as 40, 255 and 5.
    c.send(split.substr(0, 40));
    // Without the pause the pieces could reach the server in a single read, and the split would
    // not be tested.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    c.send(split.substr(40, split.size() - 45));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    c.send(split.substr(split.size() - 5));
    in = c.readAnswers(1);
    ASSERT_EQ(RawConnection::answersIn(in), 1) << in;
    EXPECT_NE(in.find("\"total_ruby\":77"), std::string::npos) << in;

    // "Expect: 100-continue": the go-ahead comes before the body is sent.
    const std::string body = "total_ruby=88&user_exp=6";
    std::string head = post("/savedata/" + a.userId, body, auth + "Expect: 100-continue\r\n");
    // post() has appended the body, so it is cut off again. The head still announces its full 24
    // bytes, which the server now has to wait for.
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
    // Read over a separate connection: 88 shows that the save sent after the go-ahead was stored.
    EXPECT_EQ(server->post("/getuserdata/" + a.userId, {}, a.token).data()["user_data"]["total_ruby"], 88);
}

TW_BOTH_STORAGES(Connection);

}  // namespace
}  // namespace tw::test
