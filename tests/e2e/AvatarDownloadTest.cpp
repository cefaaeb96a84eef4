// Avatar pictures downloaded over HTTP from a small local server, decoded off the main thread,
// shown on the title's real avatar controls; every failure leaves the picture as it was.
#include <SDL.h>
#include <SDL_image.h>
#include <curl/curl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "AccountPanelFixture.h"
#include "account/AccountGUI.h"
#include "account/AvatarLoader.h"
#include "account/ProfileInfoUI.h"
#include "net/LocalHttpServer.h"

// SDL_image's decoder and curl's transfer step, counted by thread on their way to the real
// functions: the game's main thread (the test's) must never run either.
namespace {
// Holds the id of no thread until a test stores its own, so every call made before that is counted
// as elsewhere.
std::atomic<std::thread::id> g_mainThread;
// Atomic because the two replacements below may add to them from different threads while the
// test's thread resets and reads them.
std::atomic<int> g_decodesOnMain{0}, g_decodesElsewhere{0}, g_transfersOnMain{0}, g_transfersElsewhere{0};
bool onMainThread() { return std::this_thread::get_id() == g_mainThread.load(); }
}  // namespace

// Has the library function's name and C linkage, so the dynamic linker binds calls to this
// definition in the test program first. The signature must stay exactly that of SDL_image, or
// callers would pass and read the wrong things.
extern "C" SDL_Surface* SDLCALL IMG_Load_RW(SDL_RWops* src, int freesrc) {
    using Real = SDL_Surface* (*)(SDL_RWops*, int);
    // RTLD_NEXT finds the definition after this one in load order; calling the name directly would
    // call this function again without end. A static local is initialised once even when several
    // threads arrive together.
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "IMG_Load_RW"));
    // Counted before the real call, so a decode that fails is counted too.
    ++(onMainThread() ? g_decodesOnMain : g_decodesElsewhere);
    return real(src, freesrc);
}

extern "C" CURLMcode curl_multi_perform(CURLM* multi, int* running) {
    using Real = CURLMcode (*)(CURLM*, int*);
    // Looked up in the same way as the decoder above, so that the transfer still happens and only
    // passes through the count.
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "curl_multi_perform"));
    ++(onMainThread() ? g_transfersOnMain : g_transfersElsewhere);
    return real(multi, running);
}

namespace tw {
namespace {

// A real PNG of w × h in one colour, written by SDL_image.
std::string pngBytes(int w, int h, uint32_t rgba) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    // The colour is read as 0xRRGGBBAA: 0x3366CCFF gives red 0x33, green 0x66, blue 0xCC and alpha
    // 0xFF.
    SDL_FillRect(s, nullptr,
                 SDL_MapRGBA(s->format, rgba >> 24, (rgba >> 16) & 255, (rgba >> 8) & 255, rgba & 255));
    // The process id keeps test programs running side by side apart. Within one process the name
    // is the same each time, so calls must follow one another.
    std::string path =
        std::filesystem::temp_directory_path() / ("tw_avatar_" + std::to_string(::getpid()) + ".png");
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::filesystem::remove(path);
    return ss.str();
}

// A PNG whose header claims 30000 × 30000 pixels: refused before any pixel is decoded.
std::string hugePngBytes() {
    std::string png = pngBytes(4, 4, 0xFF0000FF);
    // Writes a number with its highest byte first, as PNG stores it: 30000 is 0x7530, so the four
    // bytes become 00 00 75 30.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) png[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
    };
    // A PNG starts with an 8-byte signature, then the header chunk's 4-byte length and 4-byte
    // type, which puts the width at byte 16 and the height at byte 20.
    put32(16, 30000);
    put32(20, 30000);
    return png;
}

// Adds a picture server to the account panel's fixture, with one address for each kind of answer,
// so that a test picks a failure by its path.
struct AvatarDownload : AccountPanelFixture {
    LocalHttpServer pictures;
    // Raised in the server's handler and read by the test, hence atomic. It tells fetches that
    // reached the server from those the loader only says it started.
    std::atomic<int> goodHits{0};
    std::string good;

    void SetUp() override {
        AccountPanelFixture::SetUp();
        // Made before the server starts, since the handlers read it from the server's threads
        // without a lock.
        good = pngBytes(96, 64, 0x3366CCFF);
        const std::string huge = hugePngBytes();
        pictures.server.Get("/good.png", [this](const httplib::Request&, httplib::Response& r) {
            ++goodHits;
            r.set_content(good, "image/png");
        });
        pictures.server.Get("/broken.png", [](const httplib::Request&, httplib::Response& r) {
            // The length 8 covers just the PNG signature; the 500 letters after it form no chunk,
            // so the data passes for a PNG only at its very start.
            r.set_content(std::string("\x89PNG\r\n\x1a\n", 8) + std::string(500, 'x'), "image/png");
        });
        pictures.server.Get("/cut.png", [this](const httplib::Request&, httplib::Response& r) {
            r.set_content(good.substr(0, good.size() / 2), "image/png");
        });
        pictures.server.Get("/text.png", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("<html>not a picture</html>", "text/html");
        });
        // Captured by value because the local string is gone once SetUp returns, while the handler
        // is called later.
        pictures.server.Get("/huge.png", [huge](const httplib::Request&, httplib::Response& r) {
            r.set_content(huge, "image/png");
        });
        pictures.server.Get("/big.png", [this](const httplib::Request&, httplib::Response& r) {
            // The body starts with the whole good picture and exceeds the limit by that picture's
            // size, so only its length speaks against it.
            r.set_content(good + std::string(AvatarLoader::kMaxDownloadBytes, '\0'), "image/png");
        });
        pictures.start();
    }
    void TearDown() override {
        // The picture server is stopped last, so it still answers while the base fixture is taken
        // down.
        AccountPanelFixture::TearDown();
        pictures.stop();
    }
    std::string url(const std::string& path) { return pictures.base() + path; }
    AvatarLoader* profileLoader() { return ProfileInfoUI::instance->avatarLoader; }
    AvatarLoader* panelLoader() { return AccountGUI::instance->avatarLoader; }
    // Waits until the loader's downloads are answered (decoded or dropped).
    bool settled(AvatarLoader* l) {
        // Zero in flight is also reached after a failure, or when nothing was started, so callers
        // must check the sprite or the counts themselves.
        return waitFor([&] { return l->downloadsInFlight() == 0; });
    }
};

TEST_F(AvatarDownload, AGoodPictureIsShownAndNeitherFetchedNorDecodedOnTheMainThread) {
    startTitle();
    g_mainThread = std::this_thread::get_id();
    // Reset after the title has loaded, so decodes made while starting up are not held against the
    // download.
    g_decodesOnMain = g_decodesElsewhere = g_transfersOnMain = g_transfersElsewhere = 0;
    AvatarLoader* l = profileLoader();
    l->setAvatarURL(url("/good.png"), false);
    EXPECT_EQ(l->downloadsStarted(), 1);
    ASSERT_TRUE(settled(l));
    const std::string shown = node("profileAvatar")->sprite();
    // rfind with position 0 can match only at the start, so this asks whether the name begins with
    // "loaded/".
    EXPECT_EQ(shown.rfind("loaded/", 0), 0u) << shown;
    EXPECT_EQ(g_decodesOnMain, 0);
    EXPECT_GE(g_decodesElsewhere, 1) << "the check saw the decode";
    EXPECT_EQ(g_transfersOnMain, 0);
    EXPECT_GE(g_transfersElsewhere, 1) << "the check saw the download";
    // The picture is really there for the backends to draw.
    send({{"cmd", "screenshot"}, {"path", (dataDir / "downloaded.png").string()}});
    EXPECT_TRUE(std::filesystem::exists(dataDir / "downloaded.png"));
}

TEST_F(AvatarDownload, FailuresKeepTheBuiltInPicture) {
    struct Case {
        const char* what;
        std::string address;
    };
    startTitle();
    // The path /missing.png has no handler, so the server itself answers it with 404. The last
    // three cases never reach the picture server at all.
    const Case cases[] = {
        {"broken image", url("/broken.png")},
        {"cut short", url("/cut.png")},
        {"not an image", url("/text.png")},
        {"huge image", url("/huge.png")},
        {"too many bytes", url("/big.png")},
        {"404", url("/missing.png")},
        {"nothing listening", "http://127.0.0.1:9/a.png"},
        {"not http", "file:///etc/passwd"},
        {"not http either", "ftp://127.0.0.1/a.png"},
    };
    AvatarLoader* l = profileLoader();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Going back to picture 5 before each case keeps the result of one case from hiding or
        // causing that of the next.
        l->setAvatarURL("5", false);
        EXPECT_EQ(node("profileAvatar")->sprite(), "avatar/5");
        l->setAvatarURL(c.address, false);
        ASSERT_TRUE(settled(l));
        // Two more steps after the download has ended give a late change of the sprite the chance
        // to show up.
        advance(2);
        EXPECT_EQ(node("profileAvatar")->sprite(), "avatar/5");
    }
    EXPECT_EQ(send({{"cmd", "state"}})["ok"], true);  // and the game goes on
}

TEST_F(AvatarDownload, OfflineNothingIsFetched) {
    // Set before the title starts, so the game is offline from its first frame.
    online = false;
    startTitle();
    AvatarLoader* l = profileLoader();
    l->setAvatarURL("7", false);
    l->setAvatarURL(url("/good.png"), false);
    EXPECT_EQ(l->downloadsStarted(), 0);
    advance(5);
    EXPECT_EQ(node("profileAvatar")->sprite(), "avatar/7");
    EXPECT_EQ(goodHits, 0);
    // A built-in number still shows at once.
    l->setAvatarURL("12", false);
    EXPECT_EQ(node("profileAvatar")->sprite(), "avatar/12");
}

TEST_F(AvatarDownload, TheOwnPictureIsFetchedOncePerRunOthersEachTime) {
    startTitle();
    AvatarLoader* own = profileLoader();
    own->setAvatarURL(url("/good.png"), true);
    ASSERT_TRUE(settled(own));
    const std::string picture = ProfileInfoUI::avatarSprite();
    ASSERT_FALSE(picture.empty());
    // This count is the base for the 3 expected below: one own fetch now, none for the panel's own
    // picture, then two for another player.
    EXPECT_EQ(goodHits, 1);

    // Another own avatar control, another address: the kept picture, no download.
    AvatarLoader* panel = panelLoader();
    // The server matches paths without the query, so a fetch of this address would also raise
    // goodHits and break the later count.
    panel->setAvatarURL(url("/good.png?again"), true);
    EXPECT_EQ(panel->downloadsStarted(), 0);
    EXPECT_EQ(node("avatarLoader")->sprite(), picture + "#disc");

    // Another player's avatar is fetched every time.
    panel->setAvatarURL(url("/good.png"), false);
    ASSERT_TRUE(settled(panel));
    panel->setAvatarURL(url("/good.png"), false);
    ASSERT_TRUE(settled(panel));
    EXPECT_EQ(goodHits, 3);
    // Showing another player's picture in the panel must not replace the kept own one.
    EXPECT_EQ(ProfileInfoUI::avatarSprite(), picture);

    // The kept picture lives for the run, across scene changes; a new run starts without it.
    send({{"cmd", "load"}, {"scene", "Title"}});
    EXPECT_EQ(ProfileInfoUI::avatarSprite(), picture);
    startTitle();
    EXPECT_EQ(ProfileInfoUI::avatarSprite(), "");
}

TEST_F(AvatarDownload, APictureArrivingAfterItsSceneIsGoneIsDropped) {
    startTitle();
    profileLoader()->setAvatarURL(url("/good.png"), true);
    send({{"cmd", "load"}, {"scene", "Main"}});
    advance(30);
    // Stepping the game does not wait for the network, so real time has to pass for the answer to
    // arrive before the last steps.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    advance(30);
    // The request was made as the own picture, so this shows that a late answer is not kept for
    // the run either.
    EXPECT_EQ(ProfileInfoUI::avatarSprite(), "");
    EXPECT_EQ(send({{"cmd", "state"}})["scene"], "Main");
}

TEST_F(AvatarDownload, TheAccountsDownloadedAvatarAfterLogin) {
    // Our own server keeps built-in avatar numbers only; a server that holds picture addresses
    // hands one back with the login.
    LocalHttpServer other;
    const std::string address = url("/good.png");
    other.server.Post(R"(/login/.*)", [&](const httplib::Request&, httplib::Response& res) {
        nlohmann::json user = {{"user_id", "rpicture1"},     {"username", "picture1"},
                               {"user_email", "p@mail.com"}, {"account_type", "0"},
                               {"avatar_url", address},      {"user_exp", 0},
                               {"user_data", nullptr},       {"token", "t0k3n"}};
        res.set_content(nlohmann::json{{"errorcode", 1}, {"message", ""}, {"data", user}}.dump(),
                        "application/json");
    });
    other.server.Post(R"(/savedata/.*)", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"errorcode":1,"message":"","data":{}})", "application/json");
    });
    // Must be in place before the title starts, so that the login goes to this server.
    serverURL = other.start() + "/";

    startTitle();
    openPanel();
    loginThroughPanel("picture1", "secret1");
    ASSERT_TRUE(waitFor([&] { return visible("accountInfoBox"); })) << text("statusTxt");
    ASSERT_TRUE(waitFor([&] { return !ProfileInfoUI::avatarSprite().empty() && settled(profileLoader()); }));
    EXPECT_EQ(node("avatarLoader")->sprite().rfind("loaded/", 0), 0u);
    EXPECT_EQ(node("profileAvatar")->sprite().rfind("loaded/", 0), 0u);
    EXPECT_EQ(goodHits, 1) << "the own picture is fetched once, however many controls show it";
    // The local server is destroyed when the test body ends, before TearDown runs, so the client
    // must have no request left by then.
    ASSERT_TRUE(waitFor([&] { return clientIdle(); }));
}

}  // namespace
}  // namespace tw
