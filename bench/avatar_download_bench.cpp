// An avatar download and decode happen off the main thread: the main thread's frames around
// them cost what idle frames cost, not the decode. Compare "max_frame_ms" of the download with
// the decode's own time on the calling thread (BM_DecodeOnCallingThread).
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "account/AvatarLoader.h"
#include "account/ProfileInfoUI.h"
#include "app/AppOptions.h"
#include "app/DriverSession.h"
#include "engine/Engine.h"
#include "platform/images/SdlImageDecoder.h"

namespace {

using namespace tw;
using Clock = std::chrono::steady_clock;

// A noisy picture compresses badly: a PNG of about 1.4 MB that takes a while to decode.
const std::string& heavyPng() {
    static const std::string bytes = [] {
        const int side = 700;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 24, SDL_PIXELFORMAT_RGB24);
        std::mt19937 rng(5);
        auto* px = static_cast<uint8_t*>(s->pixels);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side * 3; ++x) px[y * s->pitch + x] = static_cast<uint8_t>(rng());
        auto path = std::filesystem::temp_directory_path() /
                    ("tw_bench_avatar_" + std::to_string(::getpid()) + ".png");
        IMG_SavePNG(s, path.c_str());
        SDL_FreeSurface(s);
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::filesystem::remove(path);
        return ss.str();
    }();
    return bytes;
}

void BM_DecodeOnCallingThread(benchmark::State& state) {
    const std::string& png = heavyPng();
    for (auto _ : state) {
        Image img;
        std::string error;
        if (!SdlImageDecoder::decodeBytes(png, img, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(img.rgba.data());
    }
    state.counters["png_kb"] = png.size() / 1024.0;
}
BENCHMARK(BM_DecodeOnCallingThread)->Unit(benchmark::kMillisecond);

// The title scene in the headless driver; one download of the heavy picture per iteration,
// frames run back to back until it is shown (range 1), or the same number of frames with no
// download (range 0, the baseline on a loaded machine). Reports the slowest and the mean frame.
void BM_FramesDuringAvatarDownload(benchmark::State& state) {
    const bool download = state.range(0) == 1;
    const std::string& png = heavyPng();
    httplib::Server server;
    server.Get("/a.png",
               [&](const httplib::Request&, httplib::Response& r) { r.set_content(png, "image/png"); });
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread t([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/a.png";

    auto dir = std::filesystem::temp_directory_path() / ("tw_bench_frames_" + std::to_string(::getpid()));
    DriverSession session{AppOptions{}};
    bool quit = false;
    nlohmann::json start = {
        {"cmd", "start"}, {"dataDir", dir.string()}, {"scene", "Title"}, {"online", true}};
    session.handle(start.dump(), quit);
    const std::string frame = R"({"cmd":"advance","frames":1})";
    for (int i = 0; i < 5; ++i) session.handle(frame, quit);

    double worst = 0, total = 0;
    long frames = 0;
    for (auto _ : state) {
        AvatarLoader* l = ProfileInfoUI::instance->avatarLoader;
        l->setAvatarURL("3", false);
        if (download) l->setAvatarURL(url, false);
        int n = 0;
        do {
            auto t0 = Clock::now();
            session.handle(frame, quit);
            double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            worst = std::max(worst, ms);
            total += ms;
            ++frames;
            // A real frame waits for the display; give the worker the same chance.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (download ? l->downloadsInFlight() > 0 : ++n < 15);
        if (download &&
            session.host().engine().scene().find("profileAvatar")->sprite().rfind("loaded/", 0) != 0)
            state.SkipWithError("the picture was not shown");
    }
    state.counters["max_frame_ms"] = worst;
    state.counters["mean_frame_ms"] = frames ? total / frames : 0;
    state.counters["frames_per_download"] = double(frames) / std::max<int64_t>(1, state.iterations());
    session.handle(R"({"cmd":"quit"})", quit);
    server.stop();
    t.join();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FramesDuringAvatarDownload)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
