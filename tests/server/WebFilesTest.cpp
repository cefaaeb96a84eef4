// The browser game served beside the API by a real twinline-server started with --web.
#include <brotli/decode.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "server/LiveServer.h"
#include "server/RawConnection.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

// An answer taken apart. Status 0 means that no complete HTTP/1.1 head arrived. header() gives an
// empty string for a missing header, so hasHeader() is the one to ask when absence itself matters.
struct Reply {
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    bool hasHeader(const std::string& name) const { return headers.count(name) > 0; }
    std::string header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

// One request on its own connection, the target sent byte for byte as given.
Reply fetch(int port, const std::string& method, const std::string& target,
            const std::vector<std::string>& extraHeaders = {}) {
    RawConnection conn(port);
    EXPECT_TRUE(conn.connected());
    // "Connection: close" is what ends the read below: the answer is taken as complete when the
    // server closes.
    std::string req = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    for (const auto& h : extraHeaders) req += h + "\r\n";
    conn.send(req + "\r\n");
    // The server closes after its answer: read it all.
    const std::string in = conn.readWhile([](const std::string&) { return true; });
    Reply r;
    const auto headEnd = in.find("\r\n\r\n");
    // A missing or broken answer leaves the status at 0, which fails the callers' status checks
    // instead of throwing from the parsing below.
    if (in.rfind("HTTP/1.1 ", 0) != 0 || headEnd == std::string::npos) return r;
    r.status = std::stoi(in.substr(9, 3));
    std::size_t at = in.find("\r\n") + 2;
    // The search for a line's end also finds the first half of the blank line's "\r\n\r\n", so the
    // last header ends exactly at headEnd; the next position is headEnd + 2 and the loop stops.
    while (at < headEnd) {
        const auto end = in.find("\r\n", at);
        const std::string line = in.substr(at, end - at);
        const auto colon = line.find(':');
        std::string name = line.substr(0, colon);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Skips the colon and the one space after it. A header that comes twice keeps its last
        // value.
        r.headers[name] = line.substr(colon + 2);
        at = end + 2;
    }
    r.body = in.substr(headEnd + 4);
    return r;
}

std::string gunzip(const std::string& data) {
    z_stream z{};
    // 15 is the largest window and the added 16 makes zlib accept the gzip wrapper only, so a body
    // in bare zlib or deflate form fails here.
    EXPECT_EQ(inflateInit2(&z, 15 + 16), Z_OK);
    std::string out;
    char buf[16384];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    int rc = Z_OK;
    // Goes on while inflate makes progress. Truncated input ends the loop too: with nothing left
    // to read inflate reports Z_BUF_ERROR, and the check for Z_STREAM_END below fails.
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buf, sizeof buf - z.avail_out);
    }
    inflateEnd(&z);
    EXPECT_EQ(rc, Z_STREAM_END);
    return out;
}

std::string unbrotli(const std::string& data) {
    BrotliDecoderState* d = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    std::string out;
    std::size_t inLeft = data.size();
    auto* in = reinterpret_cast<const uint8_t*>(data.data());
    // Set so that the loop runs at least once. All input is handed over at the start, so a decoder
    // that asks for more has met a truncated body; the loop then ends and the success check fails.
    BrotliDecoderResult rc = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
    while (rc == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
        uint8_t buf[16384];
        uint8_t* next = buf;
        std::size_t outLeft = sizeof buf;
        rc = BrotliDecoderDecompressStream(d, &inLeft, &in, &outLeft, &next, nullptr);
        // outLeft is the unused part of the buffer, so the difference is what this round produced.
        out.append(reinterpret_cast<char*>(buf), sizeof buf - outLeft);
    }
    BrotliDecoderDestroyInstance(d);
    EXPECT_EQ(rc, BROTLI_DECODER_RESULT_SUCCESS);
    return out;
}

// Creates missing parent folders and replaces an existing file, which the test of a changed file
// depends on.
void writeFile(const fs::path& p, const std::string& content) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
}

std::string repeated(const std::string& piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}

// Each test gets its own temporary folder and its own server. Only "site" is served; what lies
// beside it in "base" is there to show that it cannot be reached.
class WebFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char name[] = "/tmp/twinline-web-test-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        base = name;
        site = base / "site";
        writeFile(site / "index.html", "<!doctype html><title>Twinline</title>" + repeated("<p>x</p>", 100));
        writeFile(site / "app.js", repeated("var twinline = 1;\n", 500));
        // The explicit lengths keep the zero bytes: built from the bare literal, the first string
        // would be empty. The file has 8 + 800 * 4 = 3208 bytes.
        writeFile(site / "app.wasm",
                  std::string("\0asm\1\0\0\0", 8) + repeated(std::string("\x01\x02\x03\0", 4), 800));
        writeFile(site / "app.data", repeated("font data ", 300));
        writeFile(site / "sw.js", repeated("self.addEventListener('fetch', () => {});\n", 20));
        writeFile(site / "manifest.webmanifest", R"({"name":"Twinline","icons":[]})");
        // The hash-like part in the name is what sets this file apart from app.js: it alone is
        // expected to be cacheable for a year.
        writeFile(site / "app.3f9a1c2b.js", repeated("hashed();\n", 100));
        std::string noise;
        // Computed bytes, the same in every run, stand in for picture data.
        for (int i = 0; i < 4000; ++i) noise += static_cast<char>((i * 7919 + i / 13) & 0xff);
        writeFile(site / "icons/icon-192.png", "\x89PNG" + noise);
        writeFile(site / "docs/readme.txt", "no index here");
        writeFile(site / ".hidden", "hidden");
        writeFile(site / "health", "a file named like an API address");
        writeFile(base / "secret.txt", "outside the site");
        fs::create_directories(base / "outside");
        writeFile(base / "outside/secret.txt", "outside the site");
        // Two links lead out of the site and must not be followed; the third stays inside it and
        // must work.
        fs::create_symlink(base / "secret.txt", site / "link-out.txt");
        fs::create_directory_symlink(base / "outside", site / "dir-out");
        fs::create_symlink(site / "app.js", site / "alias.js");

        server = std::make_unique<LiveServer>("sqlite");
        // The files are in place before the start, because a folder without index.html is refused.
        const std::string err = server->start({"--web", site.string()});
        ASSERT_TRUE(err.empty()) << err;
        port = server->process().port();
    }
    // Also runs when SetUp failed halfway, hence the checks for a server that is there and
    // running. The process is stopped before its log is read, so reports that sanitizers write at
    // exit are seen too, and before its folder is removed.
    void TearDown() override {
        if (server && server->process().running()) {
            const int status = server->process().stop();
            const std::string log = server->process().stderrText();
            EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
            EXPECT_EQ(log.find("runtime error:"), std::string::npos) << log;
            EXPECT_EQ(status, 0) << log;
        }
        server.reset();
        // With an error code remove_all does not throw, so a failed cleanup does not fail the
        // test. It removes symbolic links without following them.
        std::error_code ec;
        fs::remove_all(base, ec);
    }

    fs::path base, site;
    std::unique_ptr<LiveServer> server;
    int port = 0;
};

TEST_F(WebFiles, EachFileGetsItsTypeAndCacheRule) {
    struct Case {
        const char* path;
        const char* type;
        const char* cache;
        // The file under the site whose bytes the body must equal. It differs from the path for
        // "/" and for the link.
        const char* file;
    };
    const Case cases[] = {
        {"/", "text/html; charset=utf-8", "no-cache", "index.html"},
        {"/index.html", "text/html; charset=utf-8", "no-cache", "index.html"},
        {"/app.js", "text/javascript; charset=utf-8", "no-cache", "app.js"},
        {"/app.wasm", "application/wasm", "no-cache", "app.wasm"},
        {"/app.data", "application/octet-stream", "no-cache", "app.data"},
        {"/sw.js", "text/javascript; charset=utf-8", "no-cache", "sw.js"},
        {"/manifest.webmanifest", "application/manifest+json", "no-cache", "manifest.webmanifest"},
        {"/app.3f9a1c2b.js", "text/javascript; charset=utf-8", "public, max-age=31536000, immutable",
         "app.3f9a1c2b.js"},
        {"/icons/icon-192.png", "image/png", "no-cache", "icons/icon-192.png"},
        {"/alias.js", "text/javascript; charset=utf-8", "no-cache", "app.js"},  // a link inside the site
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // No Accept-Encoding is sent, so each file must come uncoded, byte for byte as on disk.
        Reply r = fetch(port, "GET", c.path);
        ASSERT_EQ(r.status, 200);
        EXPECT_EQ(r.header("content-type"), c.type);
        EXPECT_EQ(r.header("cache-control"), c.cache);
        EXPECT_EQ(r.header("x-content-type-options"), "nosniff");
        EXPECT_FALSE(r.hasHeader("content-encoding"));
        std::ifstream in(site / c.file, std::ios::binary);
        EXPECT_EQ(r.body, std::string(std::istreambuf_iterator<char>(in), {}));
    }
}

TEST_F(WebFiles, CompressedCopiesGoOnlyToBrowsersThatTakeThem) {
    const std::string plain = fetch(port, "GET", "/app.wasm").body;
    // The brotli copy is made in the background: gzip is served until it is there.
    Reply br;
    // Tries at once and then every 100 ms, about 60 s in all, so a slow machine has time to finish
    // the copy. The table below expects "br" and would fail before that.
    for (int i = 0; i < 600 && br.header("content-encoding") != "br"; ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        br = fetch(port, "GET", "/app.wasm", {"Accept-Encoding: br"});
        ASSERT_EQ(br.status, 200);
    }
    ASSERT_EQ(br.header("content-encoding"), "br");
    const std::string gzipTag = fetch(port, "GET", "/app.wasm", {"Accept-Encoding: gzip"}).header("etag");
    // Each coding needs its own tag, or a cache could take the gzip bytes for the brotli ones.
    EXPECT_NE(br.header("etag"), gzipTag);
    // This request accepts no coding, yet the brotli copy's tag still counts as a match for the
    // unchanged file.
    EXPECT_EQ(fetch(port, "GET", "/app.wasm", {"If-None-Match: " + br.header("etag")}).status, 304);
    struct Case {
        const char* acceptEncoding;
        const char* coding;  // "" for none
    };
    // Brotli wins when both codings are allowed, and a weight of 0 forbids one. A coding named
    // with q=0 stays forbidden even beside "*", as in "gzip;q=0, br;q=0, *", which gets the plain
    // file.
    const Case cases[] = {
        {"gzip", "gzip"},
        {"gzip, deflate, br, zstd", "br"},
        {"br;q=1.0, GZIP;q=0.5", "br"},
        {"br;q=0, gzip", "gzip"},
        {"x-gzip", "gzip"},
        {"*", "br"},
        {"gzip;q=0", ""},
        {"*;q=0", ""},
        {"gzip;q=0, br;q=0, *", ""},
        {"deflate, zstd", ""},
        {"identity", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.acceptEncoding);
        Reply r = fetch(port, "GET", "/app.wasm", {std::string("Accept-Encoding: ") + c.acceptEncoding});
        ASSERT_EQ(r.status, 200);
        // Expected on uncoded answers too: otherwise a shared cache could hand the plain copy to
        // everyone, or a compressed one to a browser that cannot read it.
        EXPECT_EQ(r.header("vary"), "Accept-Encoding");
        EXPECT_EQ(r.header("content-type"), "application/wasm");
        EXPECT_EQ(r.header("content-encoding"), c.coding);
        const std::string coding = c.coding;
        if (coding == "br") {
            EXPECT_LT(r.body.size(), plain.size());
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing kilobytes of binary
            // data.
            EXPECT_TRUE(unbrotli(r.body) == plain);
        } else if (coding == "gzip") {
            EXPECT_LT(r.body.size(), plain.size());
            EXPECT_TRUE(gunzip(r.body) == plain);
        } else {
            EXPECT_TRUE(r.body == plain);
        }
    }
    // A picture is compressed already: sent as it is, and no Vary.
    Reply png = fetch(port, "GET", "/icons/icon-192.png", {"Accept-Encoding: gzip, br"});
    EXPECT_FALSE(png.hasHeader("content-encoding"));
    EXPECT_FALSE(png.hasHeader("vary"));
}

TEST_F(WebFiles, MatchingTagIsNotModifiedAndAChangedFileIsSentAgain) {
    Reply first = fetch(port, "GET", "/app.js");
    Reply firstGz = fetch(port, "GET", "/app.js", {"Accept-Encoding: gzip"});
    const std::string tag = first.header("etag");
    ASSERT_FALSE(tag.empty());
    EXPECT_NE(firstGz.header("etag"), tag);  // another coding, another representation

    // The forms that must match: the tag itself, its weak form, a list that contains it, the tag
    // of the gzip copy, and "*", which matches any existing file.
    for (const std::string& ifNoneMatch :
         {tag, "W/" + tag, "\"other\", " + tag, firstGz.header("etag"), std::string("*")}) {
        SCOPED_TRACE(ifNoneMatch);
        Reply again = fetch(port, "GET", "/app.js", {"If-None-Match: " + ifNoneMatch});
        EXPECT_EQ(again.status, 304);
        EXPECT_TRUE(again.body.empty());
        // A length of 0 here could be taken for the size of the file.
        EXPECT_FALSE(again.hasHeader("content-length"));
        // Even when the gzip copy's tag matched, the answer names the plain one, since this
        // request accepts no coding.
        EXPECT_EQ(again.header("etag"), tag);
        EXPECT_EQ(again.header("cache-control"), "no-cache");
    }
    EXPECT_EQ(fetch(port, "GET", "/app.js", {"If-None-Match: \"other\""}).status, 200);

    // A new build replaces the file: the old tag no longer matches and the new content comes.
    writeFile(site / "app.js", "var twinline = 2;\n");
    // The server has already served the old content and still runs, so this also shows that
    // nothing it remembers outlives the file.
    Reply changed = fetch(port, "GET", "/app.js", {"If-None-Match: " + tag});
    EXPECT_EQ(changed.status, 200);
    EXPECT_EQ(changed.body, "var twinline = 2;\n");
    EXPECT_NE(changed.header("etag"), tag);
    // A file that appears after the start is served too; one that goes is gone.
    writeFile(site / "late.js", "late();");
    EXPECT_EQ(fetch(port, "GET", "/late.js").body, "late();");
    fs::remove(site / "late.js");
    // The file was served a moment ago, so a copy kept in memory must not answer for it.
    EXPECT_EQ(fetch(port, "GET", "/late.js").status, 404);
}

TEST_F(WebFiles, HeadGivesTheHeadersOfGetWithoutTheBody) {
    // Run plain and with gzip, because the length HEAD announces must be that of the compressed
    // body when GET would send one.
    for (const std::vector<std::string>& headers :
         {std::vector<std::string>{}, std::vector<std::string>{"Accept-Encoding: gzip"}}) {
        Reply get = fetch(port, "GET", "/app.js", headers);
        Reply head = fetch(port, "HEAD", "/app.js", headers);
        EXPECT_EQ(head.status, 200);
        // fetch reads until the connection closes, so body bytes sent by mistake would be seen
        // here.
        EXPECT_TRUE(head.body.empty());
        EXPECT_EQ(head.header("content-length"), std::to_string(get.body.size()));
        EXPECT_EQ(head.header("etag"), get.header("etag"));
        EXPECT_EQ(head.header("content-type"), get.header("content-type"));
        EXPECT_EQ(head.header("content-encoding"), get.header("content-encoding"));
    }
}

TEST_F(WebFiles, NothingOutsideTheFolderNorHiddenNorAListing) {
    // fetch sends these exactly as written, while a usual HTTP client might tidy up the dots and
    // slashes first. The encoded forms show that the rules apply to the decoded path: %2e is a
    // dot, %2F a slash, %5C a backslash and %00 a zero byte.
    const char* targets[] = {
        "/../secret.txt",
        "/%2e%2e/secret.txt",
        "/docs/..%2F..%2Fsecret.txt",
        "/docs/%2E%2E/%2E%2E/secret.txt",
        "/./index.html",
        "//index.html",
        "/link-out.txt",        // a link to a file outside
        "/dir-out/secret.txt",  // through a link to a folder outside
        "/dir-out/",
        "/.hidden",
        "/%2ehidden",
        "/docs/",  // a folder without an index: no listing
        "/docs",
        "/icons",
        "/index.html%00.js",
        "/index.html%5C..%5Csecret.txt",
        "/no-such-file.js",
        "/index.html/",
    };
    for (const char* target : targets) {
        SCOPED_TRACE(target);
        Reply r = fetch(port, "GET", target);
        // One status for all of them, so the answer does not tell a hidden or outside file from
        // one that does not exist.
        EXPECT_EQ(r.status, 404);
        // The three texts are the content of the files outside, the content of .hidden, and a name
        // that a listing of docs would show.
        EXPECT_EQ(r.body.find("outside the site"), std::string::npos);
        EXPECT_EQ(r.body.find("hidden"), std::string::npos);
        EXPECT_EQ(r.body.find("readme"), std::string::npos);
    }
    // A query string does not change which file is named.
    EXPECT_EQ(fetch(port, "GET", "/app.js?v=2").status, 200);
}

TEST_F(WebFiles, TheApiKeepsItsAddresses) {
    // A file named like an API address is never served in its place.
    Reply health = fetch(port, "GET", "/health");
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(nlohmann::json::parse(health.body, nullptr, false).value("status", ""), "ok") << health.body;
    // Without its last part this is neither an API address nor a file, so it is unknown; the full
    // address exists but does not take GET, hence 405 on the next line.
    EXPECT_EQ(fetch(port, "GET", "/login").status, 404);
    EXPECT_EQ(fetch(port, "GET", "/login/1").status, 405);
    Account a = server->registerUser("webplayer");
    EXPECT_FALSE(a.token.empty());
    // Posts still reach the API with a site being served. The password has to be the one
    // registerUser gives its accounts.
    EXPECT_TRUE(server->post("/login/1", {{"username", "webplayer"}, {"user_pass", "secret-pass"}}).ok());

    // Only GET and HEAD for files.
    Reply post = fetch(port, "POST", "/index.html", {"Content-Length: 0"});
    EXPECT_EQ(post.status, 405);
    EXPECT_EQ(post.header("allow"), "GET, HEAD");
    // The method is refused only where a file exists; a name without one stays 404 whatever the
    // method.
    EXPECT_EQ(fetch(port, "POST", "/nothing-here", {"Content-Length: 0"}).status, 404);
}

TEST(WebFilesStart, AFolderWithoutTheGameIsRefusedAtStart) {
    char name[] = "/tmp/twinline-web-test-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const fs::path dir = name;
    // The loop makes a new server for each folder, so the log checked below holds the message of
    // that one start.
    for (const fs::path& web : {dir / "missing", dir}) {  // no folder; a folder without index.html
        LiveServer server("sqlite");
        // start() returns an error text, empty on success, so a text that is not empty means the
        // server did not come up.
        EXPECT_FALSE(server.start({"--web", web.string()}).empty());
        // The message has to name the option, so whoever starts the server knows which setting to
        // correct.
        EXPECT_NE(server.process().stderrText().find("--web"), std::string::npos)
            << server.process().stderrText();
    }
    // Without --web, "/" stays an unknown address.
    LiveServer plain("sqlite");
    ASSERT_TRUE(plain.start().empty());
    EXPECT_EQ(fetch(plain.process().port(), "GET", "/").status, 404);
    EXPECT_EQ(plain.process().stop(), 0);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace tw::test
