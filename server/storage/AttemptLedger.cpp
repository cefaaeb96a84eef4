/*
 * Keeps login and registration attempts in memory and decides from them whether the next one may
 * go on. An admitted login is stored twice under one id, by account and by address, and a release
 * or a success finds both copies by that id and removes them. A success also clears flags on the
 * account's remaining copies, while the copies kept by address stay as they are. The public calls
 * take the mutex; the two private helpers run with it already held.
 */
#include "storage/AttemptLedger.h"

#include <algorithm>

namespace tw::server {

namespace {

constexpr int64_t kMinute = 60'000'000;
constexpr int64_t kHour = 60 * kMinute;

// Relies on entries sitting oldest first, as it stops at the first one newer than `from`. One
// exactly at `from` goes too: with now at 100 s and a window of a minute, an attempt at 40 s no
// longer counts.
template <typename T, typename At>
void dropOlder(std::deque<T>& q, int64_t from, At at) {
    while (!q.empty() && at(q.front()) <= from) q.pop_front();
}

}  // namespace

bool admitsLogin(const LoginCounts& c, const LoginLimits& limits, bool ownersDevice) {
    if (c.pairMinute >= limits.perAccountAddress || c.addressMinute >= limits.perAddress) return false;
    if (ownersDevice) return true;
    if (c.account >= limits.perAccount) return false;
    // Rounded up: a budget of 100 gives 50, one of 5 gives 3.
    const int64_t half = (limits.perAccount + 1) / 2;
    return !(c.account >= half && c.pairWindow >= limits.perAccountAddress);
}

void MemoryAttemptLedger::_sweep(int64_t now) {
    const int64_t windowStart = now - _limits.accountWindowSeconds * 1'000'000;
    auto at = [](const Attempt& a) { return a.at; };
    for (auto it = _byName.begin(); it != _byName.end();) {
        dropOlder(it->second, windowStart, at);
        it = it->second.empty() ? _byName.erase(it) : std::next(it);
    }
    for (auto it = _byAddress.begin(); it != _byAddress.end();) {
        dropOlder(it->second, now - kMinute, at);
        it = it->second.empty() ? _byAddress.erase(it) : std::next(it);
    }
    for (auto it = _registrations.begin(); it != _registrations.end();) {
        dropOlder(it->second, now - kHour, [](int64_t t) { return t; });
        it = it->second.empty() ? _registrations.erase(it) : std::next(it);
    }
    // Doubling what is left spaces the sweeps out: 5000 keys kept put the next one at 10000, while
    // 100 kept leave it at 4096.
    _sweepAt = std::max<std::size_t>(4096, 2 * (_byName.size() + _byAddress.size() + _registrations.size()));
}

int64_t MemoryAttemptLedger::admitLogin(const std::string& nameKey, const std::string& address,
                                        bool ownersDevice, int64_t now) {
    std::lock_guard lock(_mutex);
    // Must come before the references below are taken, since the sweep erases emptied deques.
    if (_byName.size() + _byAddress.size() + _registrations.size() >= _sweepAt) _sweep(now);
    auto at = [](const Attempt& a) { return a.at; };
    auto& byName = _byName[nameKey];
    auto& byAddress = _byAddress[address];
    dropOlder(byName, now - _limits.accountWindowSeconds * 1'000'000, at);
    dropOlder(byAddress, now - kMinute, at);
    LoginCounts counts;
    counts.addressMinute = static_cast<int64_t>(byAddress.size());
    for (const Attempt& a : byName) {
        counts.account += a.forAccount ? 1 : 0;
        if (a.address != address || !a.forPair) continue;
        ++counts.pairWindow;
        if (a.at > now - kMinute) ++counts.pairMinute;
    }
    // A refused attempt is not stored, so trying again while refused does not lengthen the wait.
    // Ids start at 1, which leaves 0 free to mean refused.
    if (!admitsLogin(counts, _limits, ownersDevice)) return 0;
    Attempt a{_nextId++, now, address};
    byName.push_back(a);
    byAddress.push_back(a);
    return a.id;
}

void MemoryAttemptLedger::_forget(int64_t attempt, const std::string& nameKey, const std::string& address) {
    for (auto [table, key] : {std::pair{&_byName, &nameKey}, std::pair{&_byAddress, &address}}) {
        auto found = table->find(*key);
        if (found == table->end()) continue;
        auto& q = found->second;
        auto it = std::find_if(q.begin(), q.end(), [&](const Attempt& a) { return a.id == attempt; });
        if (it != q.end()) q.erase(it);
    }
}

void MemoryAttemptLedger::release(int64_t attempt, const std::string& nameKey, const std::string& address) {
    std::lock_guard lock(_mutex);
    _forget(attempt, nameKey, address);
}

void MemoryAttemptLedger::succeeded(int64_t attempt, const std::string& nameKey, const std::string& address) {
    std::lock_guard lock(_mutex);
    _forget(attempt, nameKey, address);
    for (Attempt& a : _byName[nameKey]) {
        a.forAccount = false;
        // Once false it stays false, so a later success from another address does not bring these
        // failures back.
        a.forPair = a.forPair && a.address != address;
    }
}

bool MemoryAttemptLedger::admitRegistration(const std::string& address, int64_t now) {
    std::lock_guard lock(_mutex);
    auto& q = _registrations[address];
    dropOlder(q, now - kHour, [](int64_t t) { return t; });
    if (static_cast<int>(q.size()) >= _limits.registrationsPerAddress) return false;
    q.push_back(now);
    return true;
}

}  // namespace tw::server
