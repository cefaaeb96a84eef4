/*
 * Declares the PostgreSQL side of the storage interface: accounts, sessions, battle offers,
 * records, weekly standings and awards, reached through the calls of Storage. An instance holds no
 * game state of its own, only the connection string, a pool of libpqxx connections and a listener
 * object. What must last, or be seen by other processes, belongs in the database. The constructor
 * has to succeed before anything else is called, since it connects and readies the schema.
 */
#pragma once
#include <memory>
#include <pqxx/pqxx>
#include <string>

#include "storage/ConnectionPool.h"
#include "storage/Storage.h"

namespace tw::server {

// PostgreSQL through libpqxx: a pool of connections with prepared statements. Many server
// processes may share one database; every step that must happen once (summing up a week,
// delivering an award, counting an upload) is made safe by row locks, not by this process.
class PostgresStorage final : public Storage {
public:
    // Connects, and brings the schema up to date. Throws StorageError when it cannot.
    PostgresStorage(const std::string& conninfo, std::size_t poolSize);
    // Defined out of line because Listener is only declared in this header: a unique_ptr can
    // destroy its object only where the type is complete, so a body written here would not
    // compile.
    ~PostgresStorage() override;

    std::string kind() const override { return "postgres"; }
    void ping() override;
    void probe(int64_t now) override;

    CreateUserResult createUser(const NewUser& user) override;
    std::optional<UserRow> userByNameKey(const std::string& nameKey) override;
    std::optional<UserRow> userById(const std::string& userId) override;
    void setPasswordHash(int64_t uid, const std::string& hash) override;
    void saveUserData(int64_t uid, int32_t totalRuby, int32_t userExp,
                      const std::optional<std::string>& avatarUrl,
                      const std::optional<std::string>& userData) override;
    std::optional<std::string> userProgress(int64_t uid) override;

    std::vector<std::string> addSession(const std::string& digest, int64_t uid, int64_t expiresAt, int64_t now, int keepPerUser,
                    int64_t createdMicros) override;
    bool endSession(const std::string& digest, int64_t uid) override;
    std::optional<SessionRow> sessionFor(const std::string& digest, const std::string& userId,
                                         int64_t now) override;
    void extendSession(const std::string& digest, int64_t expiresAt) override;
    bool watchEndedSessions(SessionWatch watch) override;
    std::unique_ptr<AttemptLedger> attemptLedger(const LoginLimits& limits) override;

    SavedRecord saveRecord(const NewRecord& record, int64_t nowMicros) override;
    int64_t issueOffer(int64_t uid, int64_t recordId, int64_t ownerUid, int32_t board, int64_t seed,
                       int64_t now) override;
    std::optional<BattleOffer> offer(int64_t offerId) override;
    std::optional<BattleOffer> openOffer(int64_t uid, int64_t recordId, int32_t board, int64_t from) override;
    int lapseOffers(int64_t uid, int64_t before, int64_t nowMicros) override;
    std::vector<OpponentOwner> opponentOwners(int32_t board, int64_t excludeUid, int32_t expLo, int32_t expHi,
                                              int limit) override;
    std::optional<int64_t> ownerRecord(int32_t board, int64_t uid, int64_t shuffle) override;
    std::vector<int64_t> recentOpponents(int64_t uid, int limit) override;
    void hideRecord(int64_t recordId) override;
    std::vector<OpponentCandidate> opponentCandidates(int32_t board, int64_t excludeUid, int32_t exp,
                                                      int64_t tieStart, int perSide) override;
    std::optional<OpponentRecord> opponentRecord(int64_t recordId) override;

    Standing standing(int64_t week, int64_t uid) override;
    std::vector<Standing> rankedStandings(int64_t week, int64_t minCups) override;
    std::vector<RankRow> rankRows(const std::vector<Standing>& standings) override;
    std::vector<int64_t> weeksToFinalize(int64_t beforeWeek) override;
    bool finalizeWeek(int64_t week, int64_t minCups, const RewardTable& rewards, int topCount,
                      int64_t now) override;
    std::vector<Award> takeAwards(int64_t uid) override;
    std::vector<RankRow> weekResults(int64_t week) override;
    std::vector<LegendRow> legends(int limit) override;

private:
    class Ledger;
    class Listener;
    std::unique_ptr<pqxx::connection> _connect() const;
    // The return type is deduced from the body, which is not in this header: a call compiles only
    // below the definition in the same source file. Txn stands first because a caller has to name
    // it, while F is deduced from the argument.
    template <typename Txn, typename F>
    auto _run(F&& f);

    // Members are built in this order and destroyed in reverse: the connection string exists
    // before the pool, and the listener goes before both. Keep that order when one of them comes
    // to use another.
    std::string _conninfo;
    ConnectionPool<pqxx::connection> _pool;
    std::unique_ptr<Listener> _listener;
};

}  // namespace tw::server
