#pragma once
#include <atomic>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "storage/ConnectionPool.h"
#include "storage/SqliteDb.h"
#include "storage/SqliteWriter.h"
#include "storage/Storage.h"

namespace tw::server {

// The file beside the database that says it has held accounts.
std::string accountsMarkerPath(const std::string& dbPath);
// Empty when the database file may be opened; else why not: it is empty or missing while the
// data directory shows it held a database (with freshDatabase those traces are removed instead).
std::string sqliteStartProblem(const std::string& dbPath, bool freshDatabase);

// One database file in WAL mode: many reading connections, one writing thread with group commit.
// Meant for one server process; several processes share PostgreSQL instead.
class SqliteStorage final : public Storage {
public:
    // Opens (or creates) the file and brings its schema up to date.
    // `bulk`: one writer filling the database as fast as it can (seeding), whose log is copied
    // into the database as it goes instead of growing until the end.
    SqliteStorage(const std::string& path, std::size_t readers, bool bulk = false);
    ~SqliteStorage() override;

    std::string kind() const override { return "sqlite"; }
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

    SavedRecord saveRecord(const NewRecord& record, int64_t nowMicros) override;
    int64_t issueOffer(int64_t uid, int64_t recordId, int64_t ownerUid, int32_t board, int64_t seed,
                       int64_t now) override;
    void saveRecordThen(const NewRecord& record, int64_t nowMicros, Then<SavedRecord> then) override;
    void issueOfferThen(int64_t uid, int64_t recordId, int64_t ownerUid, int32_t board, int64_t seed,
                        int64_t now, Then<int64_t> then) override;
    void saveUserDataThen(int64_t uid, int32_t totalRuby, int32_t userExp,
                          const std::optional<std::string>& avatarUrl,
                          const std::optional<std::string>& userData, Then<bool> then) override;
    std::chrono::milliseconds writeBacklog() const override { return _writer->backlog(); }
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
    std::optional<UserRow> _userWhere(const char* sql, const std::string& key);
    int64_t _openWeek(SqliteDb& db, int64_t nowMicros);
    // The writes' own steps, inside the writer's transaction.
    void _saveRecord(SqliteDb& db, const NewRecord& r, int64_t nowMicros, SavedRecord& out);
    static int64_t _issueOffer(SqliteDb& db, int64_t uid, int64_t recordId, int64_t ownerUid, int32_t board,
                               int64_t seed, int64_t now);
    static void _saveUserData(SqliteDb& db, int64_t uid, int32_t totalRuby, int32_t userExp,
                              const std::optional<std::string>& avatarUrl,
                              const std::optional<std::string>& userData);
    // Cups to the week and the lifetime count; the new totals where asked.
    void _addCups(SqliteDb& db, int64_t week, int64_t uid, int64_t cups, int64_t nowMicros, int64_t* weekly,
                  int64_t* lifetime);
    void _checkpointLoop();
    void _markHoldsAccounts();

    std::string _path;
    std::unique_ptr<SqliteWriter> _writer;
    ConnectionPool<SqliteDb> _readers;
    int64_t _knownOpenWeek = INT64_MIN;  // writer thread only
    std::atomic<bool> _markedAccounts = false;

    // WAL checkpoints, in the background (see _checkpointLoop).
    std::mutex _checkpointMutex;
    std::condition_variable _checkpointWake;
    bool _stopping = false;
    std::atomic<bool> _written{false};  // a batch was committed since the last pass
    std::thread _checkpointer;
};

}  // namespace tw::server
