// A proxy, not the server, closes its idle upstream connections: they outlive the players' own.
#include <gtest/gtest.h>

#include "server/LiveServer.h"
#include "server/RawConnection.h"

namespace tw::test {
namespace {

TEST(ProxyKeepAlive, ATrustedProxysIdleConnectionOutlivesAPlayersOne) {
    struct Case {
        std::vector<std::string> flags;
        bool keptOpen;
    };
    const std::vector<std::string> timeouts{"--keep-alive", "1", "--proxy-keep-alive", "30"};
    const Case cases[] = {
        {{"--trusted-proxy", "127.0.0.1"}, true},
        {{"--trusted-proxy", "10.0.0.0/8"}, false},  // a proxy elsewhere: this peer is a player
        {{}, false},
    };
    for (const Case& c : cases) {
        LiveServer server("sqlite");
        std::vector<std::string> args = timeouts;
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        ASSERT_EQ(server.start(args), "");
        RawConnection conn(server.process().port());
        ASSERT_TRUE(conn.connected());
        conn.send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
        ASSERT_NE(conn.readAnswers(1).find("200 OK"), std::string::npos);
        // Past the players' keep-alive (1 s, swept within a tenth).
        EXPECT_EQ(conn.closedByPeer(1800), !c.keptOpen) << testing::PrintToString(c.flags);
        if (c.keptOpen) {
            conn.send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
            EXPECT_NE(conn.readAnswers(1).find("200 OK"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace tw::test
