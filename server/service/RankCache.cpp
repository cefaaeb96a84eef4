#include "service/RankCache.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <tuple>

#include "protocol/AvatarValue.h"
#include "protocol/Wire.h"

namespace tw::server {

namespace {

// Rank order as a key that sorts ascending.
auto rankKey(const Standing& s) { return std::make_tuple(-s.cups, s.reachedAt, s.uid); }

}  // namespace

RankCache::RankCache(Storage& storage, int64_t minCups, int topCount, std::chrono::milliseconds refresh)
    : _storage(storage), _minCups(minCups), _topCount(topCount), _refresh(refresh) {}

std::shared_ptr<const RankCache::Snapshot> RankCache::_build(int64_t week) {
    auto snap = std::make_shared<Snapshot>();
    snap->week = week;
    snap->ranked = _storage.rankedStandings(week, _minCups);
    snap->byUid.reserve(snap->ranked.size());
    for (std::size_t i = 0; i < snap->ranked.size(); ++i) snap->byUid.emplace_back(snap->ranked[i].uid, i);
    // Sorted by uid because rankOf() finds a player's own entry by binary search.
    std::sort(snap->byUid.begin(), snap->byUid.end());
    const auto topCount = std::min(snap->ranked.size(), static_cast<std::size_t>(std::max(0, _topCount)));
    snap->top = _storage.rankRows(
        std::vector<Standing>(snap->ranked.begin(), snap->ranked.begin() + static_cast<long>(topCount)));
    nlohmann::json rows = nlohmann::json::array();
    for (const RankRow& r : snap->top) rows.push_back(rowJson(r));
    snap->topJson = dumpJson(rows);
    return snap;
}

RankCache::~RankCache() {
    if (_refresher.joinable()) _refresher.join();
}

std::shared_ptr<const RankCache::Snapshot> RankCache::get(int64_t week) {
    std::unique_lock lock(_mutex);
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        const bool sameWeek = _current && _current->week == week;
        if (sameWeek && _refresh.count() > 0 && now < _freshUntil) return _current;
        if (!_building) break;
        // Someone is rebuilding: an older list of this week will do meanwhile.
        if (sameWeek) return _current;
        _built.wait(lock);
    }
    _building = true;
    if (_current && _current->week == week && _refresh.count() > 0) {
        // The older list answers while a thread of its own rebuilds it: a large week takes
        // long to read, and the request that finds it old would hold up its connection loop.
        if (_refresher.joinable()) _refresher.join();  // done with its last rebuild already
        _refresher = std::thread([this, week] {
            try {
                _rebuild(week);
            } catch (const std::exception& e) {
                spdlog::warn("ranking list of week {}: {}", week, e.what());
            }
        });
        return _current;
    }
    lock.unlock();
    return _rebuild(week);
}

std::shared_ptr<const RankCache::Snapshot> RankCache::_rebuild(int64_t week) {
    const auto started = std::chrono::steady_clock::now();
    std::shared_ptr<const Snapshot> snap;
    try {
        snap = _build(week);
    } catch (...) {
        std::lock_guard lock(_mutex);
        _building = false;
        _built.notify_all();
        throw;
    }
    const auto took = std::chrono::steady_clock::now() - started;
    std::lock_guard lock(_mutex);
    _current = snap;
    // A large week is rebuilt less often, so that rebuilding never takes more than a small share of the time.
    _freshUntil =
        std::chrono::steady_clock::now() + std::max<std::chrono::steady_clock::duration>(_refresh, took * 20);
    _building = false;
    _built.notify_all();
    return snap;
}

// Needs `ranked` in rankKey order. With cups 200, 150 (this player) and 100, a live 120 has two
// entries ahead; one is the player's own, so the rank is 2.
int32_t RankCache::rankOf(const Snapshot& snap, const Standing& live, int64_t minCups) {
    if (live.cups < minCups) return 0;
    const auto key = rankKey(live);
    auto ahead = static_cast<std::size_t>(
        std::lower_bound(snap.ranked.begin(), snap.ranked.end(), key,
                         [](const Standing& s, const auto& k) { return rankKey(s) < k; }) -
        snap.ranked.begin());
    // The player's own older entry may sit ahead of the live one; it is no other player.
    auto own =
        std::lower_bound(snap.byUid.begin(), snap.byUid.end(), std::make_pair(live.uid, std::size_t{0}));
    if (own != snap.byUid.end() && own->first == live.uid && own->second < ahead) --ahead;
    return static_cast<int32_t>(ahead + 1);
}

nlohmann::json RankCache::rowJson(const RankRow& r) {
    return {{"rank", r.rank},
            {"avatar_url", avatarForAnswer(r.avatarUrl)},
            {"username", r.username},
            {"weekly_cups", r.cups},
            {"user_id", r.userId}};
}

// With topCount 20, twenty ranked players give the cups at index 19; nineteen give minCups.
int64_t RankCache::minTopCups(const Snapshot& snap, int topCount, int64_t minCups) {
    if (topCount > 0 && snap.ranked.size() >= static_cast<std::size_t>(topCount)) {
        return snap.ranked[static_cast<std::size_t>(topCount) - 1].cups;
    }
    return minCups;
}

}  // namespace tw::server
