// Config over the real SQLite store: one write (addRuby = one read + one write)
// and one read (getRuby). Each op is timed on its own so the median is
// reported (median_us), beside Google Benchmark's mean per iteration.
// The store lives under $TWINLINE_BENCH_DIR or the system temp folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/Services.h"
#include "platform/store/OpenStore.h"
#include "state/Config.h"

namespace {

namespace fs = std::filesystem;

// Owns a new folder and store for one benchmark call and publishes the store through the global
// Services::store, where Config finds it. Only one may live at a time: a second would replace the
// pointer, and its destructor would clear it.
class BenchStore {
public:
    explicit BenchStore(tw::StoreDurability durability) {
        const char* base = std::getenv("TWINLINE_BENCH_DIR");
        std::string tmpl =
            ((base ? fs::path(base) : fs::temp_directory_path()) / "twinline-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        _dir = tmpl;
        tw::StoreOptions options;
        options.durability = durability;
        tw::StoreOpenResult r = tw::openStoreOrExplain(_dir, options);
        if (!r) std::abort();
        _store = std::move(r.store);
        tw::Services::store = _store.get();
    }
    ~BenchStore() {
        // The global pointer is cleared before the store it points to is destroyed, and the store
        // closes before its folder is deleted.
        tw::Services::store = nullptr;
        _store.reset();
        fs::remove_all(_dir);
    }

private:
    fs::path _dir;
    std::unique_ptr<tw::SqliteStore> _store;
};

template <typename Op>
void timeEach(benchmark::State& state, Op op) {
    std::vector<double> us;
    // Room for 65,536 samples up front keeps reallocation rare. Storing a sample falls outside its
    // own t0 to t1 span but still counts in the mean.
    us.reserve(1 << 16);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        op();
        const auto t1 = std::chrono::steady_clock::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(us.begin(), us.end());
    // For 300 samples the median is us[150], the upper of the two middle ones, and p99 is us[297].
    // At least one sample is needed.
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[us.size() * 99 / 100];
}

void BM_AddRuby(benchmark::State& state) {
    BenchStore store(tw::StoreDurability::ProcessCrash);
    timeEach(state, [] { tw::Config::addRuby(1); });
}
BENCHMARK(BM_AddRuby);

void BM_AddRubyFullSync(benchmark::State& state) {
    BenchStore store(tw::StoreDurability::PowerLoss);
    timeEach(state, [] { tw::Config::addRuby(1); });
}
// The count is fixed because every write waits for the disk.
BENCHMARK(BM_AddRubyFullSync)->Iterations(300);

void BM_GetRuby(benchmark::State& state) {
    BenchStore store(tw::StoreDurability::ProcessCrash);
    // Stored before timing so that the reads find a value.
    tw::Config::setRuby(1234);
    timeEach(state, [] { benchmark::DoNotOptimize(tw::Config::getRuby()); });
}
BENCHMARK(BM_GetRuby);

void BM_SetRuby(benchmark::State& state) {
    BenchStore store(tw::StoreDurability::ProcessCrash);
    // Counting up makes each write store a different value from the last.
    int n = 0;
    timeEach(state, [&n] { tw::Config::setRuby(++n); });
}
BENCHMARK(BM_SetRuby);

}  // namespace

BENCHMARK_MAIN();
