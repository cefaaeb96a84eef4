/*
 * Checks what the HTTP client puts on the wire and what it hands back, using a local server whose
 * routes record or shape the traffic. Requests go out through postForm, getBytes or send, and
 * their answers come back as callbacks while the engine is being stepped, so every test has to run
 * frames before it can look at a result. Route handlers run on server threads, and values they
 * share with the test are guarded where both sides touch them. The later tests cover input the
 * client must turn down: other schemes, malformed addresses and headers with line breaks.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "net/HttpFixture.h"

namespace tw {

using HttpClient = HttpFixture;

TEST_F(HttpClient, FormPostArrivesWithMethodHeadersAndBody) {
    // The handler writes the strings below on a server thread while the test reads them on its
    // own, so both sides take this lock.
    std::mutex m;
    std::string method, contentType, auth, body;
    local.server.Post("/login/1", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(m);
        method = req.method;
        contentType = req.get_header_value("Content-Type");
        auth = req.get_header_value("Authorization");
        body = req.body;
        res.set_header("X-Answer", "yes");
        res.set_content(R"({"errorcode":1,"message":"ok"})", "application/json");
    });
    startServer();

    std::optional<HttpResponse> got;
    std::thread::id callbackThread;
    http->postForm(base + "/login/1", "username=ann&user_pass=p%26w%3D1",
                   [&](const HttpResponse& r) {
                       got = r;
                       callbackThread = std::this_thread::get_id();
                   },
                   0, {{"Authorization", "Bearer t0ken"}});
    ASSERT_TRUE(runUntil([&] { return got.has_value(); }));
    {
        // The block frees the lock before the second post. Its handler takes the same lock, so
        // holding on to it would leave the post without an answer until runUntil gives up.
        std::lock_guard<std::mutex> lock(m);
        EXPECT_EQ(method, "POST");
        EXPECT_EQ(contentType, "application/x-www-form-urlencoded");
        EXPECT_EQ(auth, "Bearer t0ken");
        // The escapes arrive as they were passed in: the client neither decodes %26 nor encodes
        // its percent sign again.
        EXPECT_EQ(body, "username=ann&user_pass=p%26w%3D1");
    }
    // A content type the caller names is the only one sent.
    std::optional<HttpResponse> typed;
    // The name is in lower case on purpose: the client has to recognise it as Content-Type in any
    // spelling and leave out its own form type.
    http->postForm(base + "/login/1", "{}", [&](const HttpResponse& r) { typed = r; }, 0,
                   {{"content-type", "application/json"}});
    ASSERT_TRUE(runUntil([&] { return typed.has_value(); }));

    std::lock_guard<std::mutex> lock(m);
    EXPECT_EQ(contentType, "application/json") << "the second post";
    EXPECT_EQ(body, "{}");
    // got still holds the first answer, while the strings filled by the handler now describe the
    // second request.
    EXPECT_EQ(got->status, 200);
    EXPECT_FALSE(got->failed());
    EXPECT_EQ(got->body, R"({"errorcode":1,"message":"ok"})");
    // Sent as X-Answer and found as x-answer, so header lookup ignores case.
    EXPECT_EQ(got->header("x-answer"), "yes");
    EXPECT_EQ(callbackThread, std::this_thread::get_id()) << "answers run on the main thread";
}

TEST_F(HttpClient, AnswerWaitsForTheNextFrame) {
    local.server.Get(
        "/now", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
    startServer();
    bool called = false;
    http->getBytes(base + "/now", 100, [&](const HttpResponse&) { called = true; });
    // However fast the server is, the answer arrives only through the task queue.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // No frame was stepped during the sleep, so even an answer that is long complete has to be
    // waiting still.
    EXPECT_FALSE(called);
    ASSERT_TRUE(runUntil([&] { return called; }));
}

TEST_F(HttpClient, GetBytesDeliversEveryByteUnchanged) {
    std::string all;
    // Every byte value once, starting with 0, at which any handling as a C string would stop.
    for (int i = 0; i < 256; ++i) all.push_back(char(i));
    std::string binary = all + all + "\xff\xfe\xc3(\x80";  // NULs and invalid UTF-8
    local.server.Get("/avatar.png", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(binary, "image/png");
    });
    // A picture larger than the API default goes through with its own limit.
    std::string big(3 << 20, '\x89');
    local.server.Get("/big.png", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(big, "image/png");
    });
    startServer();

    HttpRequest small;
    small.url = base + "/avatar.png";
    HttpResponse r = fetch(small);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body.size(), binary.size());
    // Compared inside EXPECT_TRUE so that a failure does not print the raw bytes.
    EXPECT_TRUE(r.body == binary);
    EXPECT_EQ(r.header("Content-Type"), "image/png");

    HttpRequest large;
    large.url = base + "/big.png";
    // The 3 MiB picture exceeds the default limit of 1 MiB and fits into these 4 MiB.
    large.maxBodyBytes = 4 << 20;
    r = fetch(large);
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.body == big);
}

// Separates two kinds of failure: a 503 is a complete answer, so transportFailed() is false, yet
// failed() is true. The body is kept, so a caller can still read what the server said.
TEST_F(HttpClient, ErrorStatusIsAFailureWithItsBody) {
    local.server.Post("/savedata/u1", [](const httplib::Request&, httplib::Response& res) {
        res.status = 503;
        res.set_content("busy", "text/plain");
    });
    startServer();
    HttpRequest req;
    req.method = HttpMethod::Post;
    req.url = base + "/savedata/u1";
    HttpResponse r = fetch(req);
    EXPECT_EQ(r.status, 503);
    EXPECT_FALSE(r.transportFailed());
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.errorText(), "HTTP error 503");
    EXPECT_EQ(r.body, "busy");
}

TEST_F(HttpClient, RedirectsAreFollowedOnlyToHttp) {
    local.server.Get("/moved",
                     [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/here"); });
    local.server.Get("/here", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("arrived", "text/plain");
    });
    local.server.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("file:///etc/passwd");
    });
    local.server.Get("/loop",
                     [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    startServer();

    HttpRequest req;
    req.url = base + "/moved";
    HttpResponse r = fetch(req);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "arrived");

    // The first path leaves HTTP for a local file, the second redirects to itself and ends only
    // because the client gives up. Both must count as transport failures.
    for (const char* path : {"/to-file", "/loop"}) {
        req.url = base + path;
        r = fetch(req);
        EXPECT_TRUE(r.transportFailed()) << path;
        // The status of the redirect itself is not passed on; the caller sees 0, as for any
        // request without a final answer.
        EXPECT_EQ(r.status, 0) << path;
        // The local file would normally contain "root:", so its absence shows that nothing of it
        // was read.
        EXPECT_EQ(r.body.find("root:"), std::string::npos) << path;
    }
}

TEST_F(HttpClient, OnlyHttpAddressesAreSent) {
    startServer();
    // Covers an empty address, other schemes, a missing scheme, a missing host, and a space or
    // line break in the path. The last would end the request line early and let the rest pass as a
    // header of its own.
    const std::string refused[] = {
        "",
        "ftp://127.0.0.1/x",
        "file:///etc/passwd",
        "gopher://127.0.0.1:70/",
        "127.0.0.1:8080/login",
        "http://",
        "https:///path",
        base + "/a b",
        base + "/x\r\nX-Injected: 1",
    };
    for (const auto& url : refused) {
        HttpRequest req;
        req.url = url;
        bool called = false;
        HttpResponse got;
        http->send(req, [&](const HttpResponse& r) {
            called = true;
            got = r;
        });
        // A refusal known at once is still delivered on a later frame, so a caller may finish its
        // own set-up after send() returns.
        EXPECT_FALSE(called) << "answers never run inside send: " << url;
        ASSERT_TRUE(runUntil([&] { return called; })) << url;
        EXPECT_TRUE(got.transportFailed()) << url;
        EXPECT_FALSE(got.errorText().empty()) << url;
    }
    // Scheme case does not matter.
    local.server.Get(
        "/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    HttpRequest req;
    // Built by hand from the port, because the scheme has to be in capitals.
    req.url = "HTTP://127.0.0.1:" + std::to_string(local.port()) + "/ok";
    EXPECT_EQ(fetch(req).body, "ok");
}

TEST_F(HttpClient, HeadersThatWouldSplitTheRequestAreRefused) {
    // Atomic because the handler counts on a server thread.
    std::atomic<int> hits{0};
    local.server.Get("/h", [&](const httplib::Request&, httplib::Response& res) {
        ++hits;
        res.set_content("ok", "text/plain");
    });
    startServer();
    // Line breaks in the value and in the name, a colon in the name, and an empty name. "X:A" with
    // the value 1 would be written as "X:A: 1" and read as a header X with the value "A: 1".
    for (HttpHeader h : {HttpHeader{"X-A", "1\r\nX-B: 2"}, HttpHeader{"X-A\nX-B", "1"},
                         HttpHeader{"X:A", "1"}, HttpHeader{"", "1"}}) {
        HttpRequest req;
        req.url = base + "/h";
        req.headers = {h};
        HttpResponse r = fetch(req);
        EXPECT_TRUE(r.transportFailed()) << h.name;
    }
    // The route was never reached, so the refusal happened before anything was sent and not after
    // the server's answer.
    EXPECT_EQ(hits, 0);
}

}  // namespace tw
