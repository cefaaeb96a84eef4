// Whose address the per-address limits see: the client's as a trusted proxy reports it, never
// one that the client or an untrusted peer claims. Against Debian's HAProxy and nginx.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "http/TrustedProxies.h"
#include "server/LiveServer.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

TEST(TrustedProxies, TheClientIsTheRightMostAddressThatIsNoTrustedProxy) {
    server::TrustedProxies proxies;
    std::string error;
    ASSERT_TRUE(proxies.add("10.0.0.0/8", error)) << error;
    ASSERT_TRUE(proxies.add("2001:db8::/32", error)) << error;
    ASSERT_TRUE(proxies.add("192.0.2.1", error)) << error;
    struct Case {
        const char* peer;
        std::vector<std::string_view> lines;
        const char* client;
    } cases[] = {
        {"203.0.113.5", {"198.51.100.1"}, "203.0.113.5"},           // an untrusted peer's claim is ignored
        {"10.1.2.3", {}, "10.1.2.3"},                               // a proxy with no header is the client
        {"10.1.2.3", {"198.51.100.1"}, "198.51.100.1"},             // one hop
        {"10.1.2.3", {"6.6.6.6, 198.51.100.1"}, "198.51.100.1"},    // what the client wrote stays left
        {"10.1.2.3", {"6.6.6.6", "198.51.100.1"}, "198.51.100.1"},  // HAProxy: the client's line first
        {"10.1.2.3", {"198.51.100.1, 10.9.9.9"}, "198.51.100.1"},   // two trusted hops
        {"10.1.2.3", {"198.51.100.1", "10.9.9.9, 192.0.2.1"}, "198.51.100.1"},
        {"10.1.2.3", {"10.4.4.4, 10.5.5.5"}, "10.4.4.4"},        // every hop trusted: the left-most
        {"10.1.2.3", {"not-an-address, 10.5.5.5"}, "10.5.5.5"},  // garbage: the last hop known
        {"10.1.2.3", {" 198.51.100.1 ,, "}, "198.51.100.1"},     // blanks and empty entries
        {"2001:db8::1", {"2001:DB8:0::7, 2001:db9::1"}, "2001:db9::1"},
        {"10.1.2.3", {"::ffff:198.51.100.1"}, "198.51.100.1"},  // IPv4 mapped into IPv6
        {"192.0.2.1", {"192.0.2.2"}, "192.0.2.2"},
        {"192.0.2.2", {"198.51.100.1"}, "192.0.2.2"},  // a bare address is a /32
    };
    for (const Case& c : cases) {
        EXPECT_EQ(proxies.clientAddress(c.peer, c.lines), c.client)
            << c.peer << " " << testing::PrintToString(c.lines);
    }
    for (const char* bad :
         {"10.0.0.0/33", "2001:db8::/129", "10.0.0.0/", "10.0.0.0/8x", "example.com", "", "/8"}) {
        EXPECT_FALSE(proxies.add(bad, error)) << bad;
    }
}

int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

bool accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    ::close(fd);
    return ok;
}

// A proxy (haproxy or nginx) in front of the server, as an ordinary child process with its own
// folder; stopped when the test ends, however it ends.
class Proxy {
public:
    Proxy(const std::string& kind, int serverPort)
        : _dir(fs::temp_directory_path() / ("twinline-proxy-XXXXXX")) {
        std::string templ = _dir;
        _dir = ::mkdtemp(templ.data());
        port = freePort();
        const std::string conf = _dir + "/proxy.conf";
        std::ofstream out(conf);
        std::vector<std::string> argv;
        const std::string listen = "127.0.0.1:" + std::to_string(port);
        const std::string upstream = "127.0.0.1:" + std::to_string(serverPort);
        if (kind == "haproxy") {
            out << "global\n  maxconn 200\n"
                << "defaults\n  mode http\n  timeout connect 5s\n  timeout client 10s\n  timeout server 10s\n"
                << "  option forwardfor\n"
                << "frontend in\n  bind " << listen << "\n  default_backend game\n"
                << "backend game\n  server s1 " << upstream << "\n";
            argv = {"/usr/sbin/haproxy", "-db", "-f", conf};
        } else {
            out << "daemon off;\nmaster_process off;\npid " << _dir << "/nginx.pid;\n"
                << "error_log " << _dir << "/error.log;\nevents {}\nhttp {\n  access_log off;\n";
            for (const char* t : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
                out << "  " << t << "_temp_path " << _dir << "/" << t << ";\n";
            out << "  server {\n    listen " << listen << ";\n    location / {\n"
                << "      proxy_pass http://" << upstream << ";\n"
                << "      proxy_set_header X-Forwarded-For $proxy_add_x_forwarded_for;\n    }\n  }\n}\n";
            argv = {"/usr/sbin/nginx", "-p", _dir, "-e", _dir + "/error.log", "-c", conf};
        }
        out.close();
        _pid = ::fork();
        if (_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives a test that crashed
            const int log = ::open((_dir + "/out.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            ::dup2(log, 1);
            ::dup2(log, 2);
            std::vector<char*> args;
            for (auto& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        // Up to 10 s on a loaded machine; at once when it ended (its log says why).
        int status = 0;
        for (int i = 0; i < 1000 && !accepts(port); ++i) {
            if (::waitpid(_pid, &status, WNOHANG) == _pid) {
                _pid = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~Proxy() {
        if (_pid > 0) {
            ::kill(_pid, SIGTERM);
            int status = 0;
            for (int i = 0; i < 200 && ::waitpid(_pid, &status, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (::waitpid(_pid, &status, WNOHANG) == 0) {
                ::kill(_pid, SIGKILL);
                ::waitpid(_pid, &status, 0);
            }
        }
        fs::remove_all(_dir);
    }
    Proxy(const Proxy&) = delete;
    Proxy& operator=(const Proxy&) = delete;
    bool running() const { return _pid > 0 && accepts(port); }
    std::string log() const {
        std::ifstream in(_dir + "/out.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    int port = 0;

private:
    std::string _dir;
    pid_t _pid = -1;
};

// One registration sent from `from` (a loopback address of its own) to `port`, with these
// X-Forwarded-For lines; the envelope's message, empty on success.
std::string registerFrom(const std::string& from, int port, const std::string& name,
                         const std::vector<std::string>& forwarded) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
        ::close(fd);
        return "cannot connect from " + from;
    }
    const std::string body = "username=" + name + "&user_pass=secret-pass&user_email=" + name +
                             "%40example.com&account_type=0&platform=android";
    std::string req =
        "POST /register/1 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n";
    for (const auto& f : forwarded) req += "X-Forwarded-For: " + f + "\r\n";
    req += "\r\n" + body;
    [[maybe_unused]] auto n = ::send(fd, req.data(), req.size(), MSG_NOSIGNAL);
    std::string in;
    char buf[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10'000) <= 0) break;
        const ssize_t got = ::recv(fd, buf, sizeof(buf), 0);
        if (got <= 0) break;
        in.append(buf, static_cast<std::size_t>(got));
    }
    ::close(fd);
    const auto bodyAt = in.find("\r\n\r\n");
    if (bodyAt == std::string::npos) return "no answer";
    const auto json = nlohmann::json::parse(in.substr(bodyAt + 4), nullptr, false);
    if (!json.is_object()) return "not JSON: " + in;
    return json.value("errorcode", 0) == 1 ? "" : json.value("message", "no message");
}

const std::string kTooMany = "Too many attempts, try again later";

class BehindAProxy : public ::testing::TestWithParam<std::string> {};

TEST_P(BehindAProxy, LimitsCountTheClientTheProxySawWhateverTheClientClaims) {
    LiveServer server("sqlite");
    // The proxy reaches the server from 127.0.0.1; players come from other loopback addresses.
    ASSERT_EQ(server.start({"--trusted-proxy", "127.0.0.1/32", "--register-limit", "2"}), "");
    Proxy proxy(GetParam(), server.process().port());
    ASSERT_TRUE(proxy.running()) << proxy.log();
    const int via = proxy.port;
    const std::string tag = GetParam().substr(0, 2);
    // Each registration claims another address: the limit still counts 127.0.0.2.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(registerFrom("127.0.0.2", via, tag + "forge" + std::to_string(i),
                               {"198.51.100." + std::to_string(i)}),
                  "");
    }
    EXPECT_EQ(registerFrom("127.0.0.2", via, tag + "forge7", {"198.51.100.7"}), kTooMany);
    EXPECT_EQ(registerFrom("127.0.0.2", via, tag + "forge8", {"198.51.100.8, 198.51.100.9"}), kTooMany);
    // Another player behind the same proxy has an allowance of their own.
    EXPECT_EQ(registerFrom("127.0.0.3", via, tag + "other0", {}), "");
    // A peer that is no trusted proxy is itself the client, whatever it sends.
    EXPECT_EQ(registerFrom("127.0.0.4", server.process().port(), tag + "direct0", {"198.51.100.20"}), "");
    EXPECT_EQ(registerFrom("127.0.0.4", server.process().port(), tag + "direct1", {"198.51.100.21"}), "");
    EXPECT_EQ(registerFrom("127.0.0.4", server.process().port(), tag + "direct2", {"198.51.100.22"}),
              kTooMany);
    EXPECT_EQ(server.process().stop(), 0) << server.process().stderrText();
}

INSTANTIATE_TEST_SUITE_P(Proxies, BehindAProxy, ::testing::Values("haproxy", "nginx"),
                         [](const auto& info) { return info.param; });

TEST(ForwardedFor, TheOldFlagTrustsThisMachineAndSaysSo) {
    LiveServer server("sqlite");
    ASSERT_EQ(server.start({"--forwarded-for", "--register-limit", "1"}), "");
    EXPECT_NE(server.process().stderrText().find("127.0.0.1 and ::1"), std::string::npos)
        << server.process().stderrText();
    const int port = server.process().port();
    EXPECT_EQ(registerFrom("127.0.0.1", port, "oldflag0", {"198.51.100.30"}), "");
    EXPECT_EQ(registerFrom("127.0.0.1", port, "oldflag1", {"198.51.100.31"}), "");
    // From an address it does not trust, the header counts for nothing.
    EXPECT_EQ(registerFrom("127.0.0.5", port, "oldflag2", {"198.51.100.32"}), "");
    EXPECT_EQ(registerFrom("127.0.0.5", port, "oldflag3", {"198.51.100.33"}), kTooMany);
    EXPECT_EQ(server.process().stop(), 0) << server.process().stderrText();
}

}  // namespace
}  // namespace tw::test
