// The title screen as a player starts it: process start to the first drawn frame of "Title"
// with the Korean table (dummy video driver, software renderer), and the peak memory of the
// process after two seconds on the title screen. Each iteration starts the real executable.
//
//   build/bench/title_startup                   (warm: the picture cache of earlier runs)
//   build/bench/title_startup --benchmark_filter=Cold
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path twinlineExe() {
    // bench/title_startup sits in <build>/bench; the game in <build>.
    return fs::canonical("/proc/self/exe").parent_path().parent_path() / "twinline";
}

struct Run {
    double firstFrameMs = -1;  // wall time from spawn to the "first frame drawn" log line
    double peakRssMb = 0;
    bool ok = false;
};

// Starts the game on the title for `frames` frames and waits for it to end.
Run runTitle(const fs::path& work, bool coldCache, int frames) {
    Run out;
    fs::path cache = work / "cache";
    if (coldCache) fs::remove_all(cache);
    fs::remove_all(work / "data");
    std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                    "XDG_CACHE_HOME=" + cache.string(),
                                    "XDG_STATE_HOME=" + (work / "state").string(), "HOME=" + work.string()};
    for (char** e = environ; *e; ++e) {
        std::string v(*e);
        if (v.rfind("SDL_", 0) != 0 && v.rfind("XDG_", 0) != 0 && v.rfind("HOME=", 0) != 0) env.push_back(v);
    }
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = {twinlineExe().string(),
                                     "--software-renderer",
                                     "--lang",
                                     "kr",
                                     "--scene",
                                     "Title",
                                     "--data-dir",
                                     (work / "data").string(),
                                     "--quit-after-frames",
                                     std::to_string(frames)};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipeFd[2];
    if (pipe(pipeFd) != 0) return out;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, pipeFd[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&fa, pipeFd[0]);
    posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    auto t0 = Clock::now();
    int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    close(pipeFd[1]);
    if (rc != 0) {
        close(pipeFd[0]);
        return out;
    }
    std::string log;
    const std::string mark = "first frame drawn";
    char buf[4096];
    for (;;) {
        pollfd p{pipeFd[0], POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) break;
        ssize_t n = read(pipeFd[0], buf, sizeof buf);
        if (n <= 0) break;
        log.append(buf, size_t(n));
        if (out.firstFrameMs < 0 && log.find(mark) != std::string::npos)
            out.firstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
    close(pipeFd[0]);
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    out.peakRssMb = double(ru.ru_maxrss) / 1024.0;  // kilobytes on Linux
    out.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && out.firstFrameMs >= 0;
    return out;
}

void report(benchmark::State& state, bool cold) {
    fs::path work = fs::temp_directory_path() / ("tw_title_bench_" + std::to_string(getpid()));
    fs::create_directories(work);
    if (!cold) runTitle(work, false, 2);  // fills the picture cache once
    std::vector<double> ms;
    double peakMb = 0;
    for (auto _ : state) {
        Run r = runTitle(work, cold, 120);
        if (!r.ok) {
            state.SkipWithError("the game did not draw its first frame or did not exit cleanly");
            break;
        }
        state.SetIterationTime(r.firstFrameMs / 1000.0);
        ms.push_back(r.firstFrameMs);
        peakMb = std::max(peakMb, r.peakRssMb);
    }
    if (!ms.empty()) {
        // Other processes on the machine slow single runs down; the median and the best say
        // more about the game than the mean.
        std::sort(ms.begin(), ms.end());
        state.counters["first_frame_ms_min"] = ms.front();
        state.counters["first_frame_ms_median"] = ms[ms.size() / 2];
        state.counters["first_frame_ms_max"] = ms.back();
        state.counters["peak_rss_mb"] = peakMb;
    }
    fs::remove_all(work);
}

void BM_TitleFirstFrameWarm(benchmark::State& state) { report(state, false); }
void BM_TitleFirstFrameCold(benchmark::State& state) { report(state, true); }

}  // namespace

BENCHMARK(BM_TitleFirstFrameWarm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_TitleFirstFrameCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
