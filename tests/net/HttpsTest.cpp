#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "net/HttpFixture.h"

namespace tw {

namespace fs = std::filesystem;

// A self-signed certificate for 127.0.0.1, made with Debian's openssl for this test run.
struct HttpsServer {
    fs::path dir;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    int port = 0;

    bool start() {
        dir = fs::temp_directory_path() / ("twinline-https-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        std::string cmd =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
            " -addext subjectAltName=IP:127.0.0.1 -keyout '" +
            (dir / "key.pem").string() + "' -out '" + (dir / "cert.pem").string() + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) return false;
        server = std::make_unique<httplib::SSLServer>((dir / "cert.pem").c_str(), (dir / "key.pem").c_str());
        // No idle keep-alive: stop() would wait out its timeout after the test.
        server->set_keep_alive_timeout(0);
        server->Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("secure hello", "text/plain");
        });
        port = server->bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server->listen_after_bind(); });
        while (!server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }
    ~HttpsServer() {
        if (thread.joinable()) {
            server->stop();
            thread.join();
        }
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(port) + "/hello"; }
};

using Https = HttpFixture;

TEST_F(Https, CertificatesAreChecked) {
    HttpsServer tls;
    if (!tls.start()) GTEST_SKIP() << "openssl is not installed";

    // Unknown issuer: refused, and nothing of the body is handed out.
    HttpRequest req;
    req.url = tls.url();
    HttpResponse r = fetch(req);
    EXPECT_TRUE(r.transportFailed());
    EXPECT_TRUE(r.body.empty());

    // The same server with its certificate trusted.
    http->shutdown();
    http = std::make_unique<CurlHttp>(engine->tasks(), "Twinline-test", (tls.dir / "cert.pem").string());
    Services::http = http.get();
    r = fetch(req);
    EXPECT_EQ(r.status, 200) << r.error;
    EXPECT_EQ(r.body, "secure hello");

    // Trusted issuer, wrong name: refused.
    req.url = "https://localhost:" + std::to_string(tls.port) + "/hello";
    r = fetch(req);
    EXPECT_TRUE(r.transportFailed());
    http->shutdown();
}

}  // namespace tw
