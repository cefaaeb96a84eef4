#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "storage/Storage.h"

namespace tw::server {

// The week's ranking as of a moment: every ranked player in rank order and the top list. Ranks
// of single players are read from it by binary search, so a ranking answer costs the same with a
// million players as with a hundred; it is rebuilt at most once per refresh interval.
class RankCache {
public:
    struct Snapshot {
        int64_t week = 0;
        std::vector<Standing> ranked;                        // rank order
        std::vector<std::pair<int64_t, std::size_t>> byUid;  // uid -> index in ranked, sorted by uid
        std::vector<RankRow> top;
        std::string topJson;  // `top` as the JSON array of the weekly list answer
    };

    // refresh 0: rebuilt for every request (tests and small servers).
    RankCache(Storage& storage, int64_t minCups, int topCount, std::chrono::milliseconds refresh);
    ~RankCache();
    RankCache(const RankCache&) = delete;
    RankCache& operator=(const RankCache&) = delete;

    std::shared_ptr<const Snapshot> get(int64_t week);

    // The rank the live standing has among the snapshot's other players; 0 below minCups.
    static int32_t rankOf(const Snapshot& snapshot, const Standing& live, int64_t minCups);
    // Cups of the last place of the top list, or minCups while the list is not full.
    static int64_t minTopCups(const Snapshot& snapshot, int topCount, int64_t minCups);
    // One row of a ranking list in the answers: rank, avatar_url, username, weekly_cups, user_id.
    static nlohmann::json rowJson(const RankRow& row);

private:
    std::shared_ptr<const Snapshot> _build(int64_t week);
    // Builds and publishes the list; then nobody is building.
    std::shared_ptr<const Snapshot> _rebuild(int64_t week);

    Storage& _storage;
    const int64_t _minCups;
    const int _topCount;
    const std::chrono::milliseconds _refresh;

    std::mutex _mutex;
    std::condition_variable _built;
    std::shared_ptr<const Snapshot> _current;
    std::chrono::steady_clock::time_point _freshUntil{};
    bool _building = false;
    std::thread _refresher;
};

}  // namespace tw::server
