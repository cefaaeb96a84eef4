#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <semaphore>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "protocol/RewardTable.h"
#include "protocol/Wire.h"
#include "service/BoardLimits.h"
#include "service/RankCache.h"
#include "storage/Storage.h"

namespace tw::server {

struct ServiceSettings {
    std::vector<std::string> gameIds{"1"};
    int64_t sessionSeconds = 30 * 86400;
    int sessionsPerUser = 20;
    // Failed logins in a minute for one account from one address; from one address for all
    // accounts; and for one account from everywhere, in a quarter of an hour.
    int loginFailuresPerMinute = 10;
    int loginFailuresPerAddress = 100;
    int loginFailuresPerAccount = 100;
    // New accounts from one address in an hour.
    int registrationsPerAddress = 20;
    // How long a battle ticket from getrecord stays good.
    int64_t ticketSeconds = 86400;
    RewardTable rewards = *RewardTable::parse(RewardTable::kDefault);
    int64_t minRankCups = 50;
    int topCount = 20;
    int legendCount = 1000;  // every finished week, in practice
    std::chrono::milliseconds rankRefresh{10'000};
    int maxBoard = 22;
    int maxBattleCups = 10'000;
    // Argon2id holds 19 MiB while it runs: at most this many at once.
    int hashConcurrency = 4;
    // Hashes that may wait for a slot; more are refused at once, so that a flood of logins or
    // registrations neither piles up nor takes the processors from everything else.
    int hashQueue = 16;
    // Moves the server's clock; for trying week ends without waiting for them.
    int64_t clockOffsetSeconds = 0;
    // Testing only: the clock can be moved on while the server runs (testclock/).
    bool testClock = false;
    // Battle uploads must carry their moves, which the server plays again on the offer's deal;
    // a battle cannot end before it could have been played, one account's battles never
    // overlap, and an offer never played is a loss. Off: the checks of a game built without moves.
    bool verifiedBattles = true;
    // With verified battles: uploads paced by the time the play took, and no overlapping battles.
    // Off only for tests that play battles faster than real time.
    bool battlePacing = true;
    // The battle start countdown, and how early an upload may arrive against the time its play took.
    int64_t battleCountdownSeconds = 3;
    int64_t battlePaceSlackSeconds = 2;
};

// What the HTTP layer knows of the caller.
struct Caller {
    std::string bearerToken;  // empty when the request carried none
    std::string address;
};

// The game's requests, one method each: checks the input, asks storage, answers the envelope.
// Safe to call from many threads at once.
class GameService {
public:
    // Takes an answer, once, perhaps on another thread: a write's answer comes after its commit.
    using Answer = std::function<void(nlohmann::json)>;

    GameService(Storage& storage, ServiceSettings settings);
    ~GameService();
    GameService(const GameService&) = delete;
    GameService& operator=(const GameService&) = delete;

    nlohmann::json login(const std::string& gameId, const Form& form, const Caller& caller);
    nlohmann::json registerUser(const std::string& gameId, const Form& form, const Caller& caller);
    nlohmann::json saveData(const std::string& userId, const Form& form, const Caller& caller);
    void saveData(const std::string& userId, const Form& form, const Caller& caller, Answer answer);
    nlohmann::json getUserData(const std::string& userId, const Form& form, const Caller& caller);
    nlohmann::json getRecord(const std::string& userId, const std::string& boardCount, const Form& form,
                             const Caller& caller);
    void getRecord(const std::string& userId, const std::string& boardCount, const Form& form,
                   const Caller& caller, Answer answer);
    // The answer text itself: it is the most frequent answer, and mostly the same for everyone.
    std::string getWeeklyCups(const std::string& cups, const std::string& userId, const Form& form,
                              const Caller& caller);
    nlohmann::json getWeeklyBattleResult(const std::string& userId, const std::string& weekId,
                                         const Form& form, const Caller& caller);
    nlohmann::json saveRecord(const std::string& userId, const Form& form, const Caller& caller);
    void saveRecord(const std::string& userId, const Form& form, const Caller& caller, Answer answer);
    nlohmann::json logout(const std::string& userId, const Form& form, const Caller& caller);
    // Testing only (with ServiceSettings::testClock): moves the clock on by "seconds".
    nlohmann::json advanceTestClock(const Form& form);

    // Since when the oldest write handed to storage has waited for its commit.
    std::chrono::milliseconds writeBacklog() const { return _storage.writeBacklog(); }

    // Throws StorageError with the reason when storage cannot write or read. The real probe runs
    // at most once every few seconds; between runs its last verdict stands.
    void checkHealth();

    // Seconds since 1970 on the server's clock (offset included).
    int64_t now() const;

private:
    std::optional<int64_t> _authorize(const std::string& userId, const Caller& caller);
    nlohmann::json _startSession(const UserRow& user);
    // The "data" of a user answer, with the progress the account's game saved.
    nlohmann::json _userAnswer(const UserRow& user);
    std::optional<std::string> _hash(const std::string& password);
    // A slot for one password hash, or false when too many wait already.
    bool _enterHash();
    void _leaveHash();
    void _finalizeFinishedWeeks(int64_t currentWeek);
    // Offers of this account (0: everyone's) whose day has passed unplayed count as losses.
    void _lapseOffers(int64_t uid);
    // A servable record near the experience on the board, its owner picked first; 0 when none.
    std::optional<OpponentRecord> _pickOpponent(int32_t board, int64_t uid, int64_t target, int64_t spread);
    int64_t _nowMicros() const;
    static std::mt19937_64& _rng();
    int64_t _random(int64_t lo, int64_t hi);

    Storage& _storage;
    const ServiceSettings _settings;
    BoardLimits _boards;
    std::unique_ptr<AttemptLedger> _attempts;
    std::atomic<int> _hashesWanted{0};
    std::atomic<int64_t> _testClockSeconds{0};
    RankCache _ranks;
    std::counting_semaphore<> _hashSlots;
    std::mutex _healthMutex;
    std::chrono::steady_clock::time_point _healthCheckedAt{};
    std::string _healthProblem;  // empty: healthy at the last probe

    // Sessions confirmed by storage within the last minute: most requests need no session
    // query. A logout or a trim drops its session here, and other processes sharing the storage
    // hear of it at once (while they cannot, they keep nothing).
    struct CachedSession {
        int64_t uid = 0;
        std::string userId;
        int64_t expiresAt = 0;
        std::chrono::steady_clock::time_point checkedAt{};
    };
    static constexpr auto kSessionCacheTime = std::chrono::seconds(60);
    static constexpr std::size_t kSessionCacheSize = 100'000;
    std::shared_mutex _sessionMutex;  // most requests only look up
    std::unordered_map<std::string, CachedSession> _sessions;
    std::atomic<bool> _cacheSessions{true};
    // Moves with every session ended elsewhere: a check that saw it move while it asked storage
    // keeps nothing, since its answer may be older than the end.
    std::atomic<uint64_t> _sessionEnds{0};
    void _forgetSession(const std::string& digest);
};

}  // namespace tw::server
