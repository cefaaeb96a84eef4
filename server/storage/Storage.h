#pragma once
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "protocol/RewardTable.h"
#include "storage/AttemptLedger.h"

// Everything the server keeps, behind one interface with one implementation per database.
// Every method is safe to call from many threads at once; a write method returns only after
// its change is committed, so an answered request survives a crash of the process.
namespace tw::server {

struct UserRow {
    int64_t uid = 0;  // storage's own key; never leaves the server
    std::string userId;
    std::string username;
    std::string email;
    std::string accountType;
    std::string avatarUrl;
    std::string passwordHash;
    int32_t userExp = 0;
    std::optional<int32_t> totalRuby;  // none until the account's first save
    int64_t lifetimeCups = 0;
};

struct NewUser {
    std::string userId;
    std::string username;
    std::string nameKey;
    std::string email;
    std::string passwordHash;
    std::string accountType;
    std::string platform;
    bool isBot = false;
    int64_t createdAt = 0;
};

enum class CreateUserStatus { Created, NameTaken, IdTaken };

struct CreateUserResult {
    CreateUserStatus status = CreateUserStatus::Created;
    int64_t uid = 0;
};

struct SessionRow {
    int64_t uid = 0;
    int64_t expiresAt = 0;
};

struct BattleUpload {
    std::string result;  // "win" or "lose", as the server decided it
    int32_t cups = 0;    // the server's figure
    int64_t opponentRecordId = 0;
    // Only a ticket for this opponent record and the record's board, issued at or after this
    // time (seconds), opens the battle.
    int64_t ticketsIssuedFrom = 0;
    // The offer played; 0 for a game that names none: then its newest open offer of that record.
    int64_t offerId = 0;
    // The time the battle took, from its offer to its end (seconds); with checkOverlap a battle
    // whose span meets one already counted for the account is refused.
    int64_t spanFrom = 0;
    int64_t spanTo = 0;
    bool checkOverlap = false;
};

struct NewRecord {
    int64_t uid = 0;
    int32_t board = 0;
    int32_t score = 0;
    std::string replay;
    int64_t digest = 0;  // same digest from the same owner = the same upload
    std::optional<int64_t> dealSeed;  // the seed its board was dealt from, when known
    std::optional<BattleUpload> battle;
};

struct SavedRecord {
    int64_t recordId = 0;
    bool duplicate = false;
    bool noTicket = false;  // a battle nobody asked the server for: nothing was stored
    bool overlaps = false;  // the account was in another battle then: nothing was stored
    int64_t week = 0;       // the week the battle's cups went to
    int64_t weeklyCups = 0;
    int64_t lifetimeCups = 0;
};

struct OpponentCandidate {
    int64_t recordId = 0;
    int32_t ownerExp = 0;
};

// An owner of records near an experience, for matching owners first.
struct OpponentOwner {
    int64_t uid = 0;
    int32_t ownerExp = 0;
};

// One getrecord answer: this player may upload one battle against this record within a day.
struct BattleOffer {
    int64_t id = 0;
    int64_t uid = 0;
    int64_t recordId = 0;
    int32_t board = 0;
    int64_t seed = 0;
    int64_t issuedAt = 0;  // seconds
    int state = 0;         // kOfferOpen, kOfferPlayed, kOfferLapsed
};
inline constexpr int kOfferOpen = 0;
inline constexpr int kOfferPlayed = 1;
inline constexpr int kOfferLapsed = 2;
// Offers played or lapsed longer ago than this are dropped.
inline constexpr int64_t kFinishedOfferSeconds = 2 * 86400;
// Offers of a player are pruned when the id of a new one is a multiple of this.
inline constexpr int64_t kPruneOffersEvery = 16;
// An offer whose battle never arrived costs what a lost battle costs.
inline constexpr int32_t kLapsedOfferCups = -2;

struct OpponentRecord {
    int64_t recordId = 0;
    int64_t ownerUid = 0;
    int32_t board = 0;
    std::string replay;
    std::optional<int64_t> dealSeed;
    std::string userId;
    std::string username;
    std::string avatarUrl;
    int32_t userExp = 0;
};

struct Standing {
    int64_t uid = 0;
    int64_t cups = 0;
    int64_t reachedAt = 0;  // microseconds; earlier ranks first among equal cups
};

struct RankRow {
    int32_t rank = 0;
    std::string userId;
    std::string username;
    std::string avatarUrl;
    int64_t cups = 0;
};

struct LegendRow {
    int64_t week = 0;
    std::string userId;
    std::string username;
    std::string avatarUrl;
    int64_t cups = 0;
};

struct Award {
    int64_t week = 0;
    int32_t rank = 0;
    int32_t rubies = 0;
};

inline constexpr int64_t kShuffleRange = 1'000'000'000;

// A failure of the database itself (not of the request): answered as a server error.
struct StorageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What another process sharing the storage did to sessions, as this process hears of it.
struct SessionWatch {
    std::function<void(const std::string& digest)> ended;  // that session was ended or trimmed
    // false: sessions may end unheard (the watch is lost) until it is called with true again.
    std::function<void(bool)> listening;
};

// What a write hands on once its change is committed: its result, or the error that undid it.
template <typename T>
using Then = std::function<void(T result, std::exception_ptr error)>;

// Rank order: cups falling, then who reached them first, then uid.
void sortByRank(std::vector<Standing>& standings);

class Storage {
public:
    virtual ~Storage() = default;

    virtual std::string kind() const = 0;
    // Throws StorageError when the database does not answer.
    virtual void ping() = 0;
    // A small real write and read, and a read of the accounts and sessions; throws StorageError
    // with the reason when storage cannot do them.
    virtual void probe(int64_t now) = 0;

    // Accounts.
    virtual CreateUserResult createUser(const NewUser& user) = 0;
    virtual std::optional<UserRow> userByNameKey(const std::string& nameKey) = 0;
    virtual std::optional<UserRow> userById(const std::string& userId) = 0;
    virtual void setPasswordHash(int64_t uid, const std::string& hash) = 0;
    // userData (the game's progress, a JSON object as text) replaces the stored one when given.
    virtual void saveUserData(int64_t uid, int32_t totalRuby, int32_t userExp,
                              const std::optional<std::string>& avatarUrl,
                              const std::optional<std::string>& userData) = 0;
    // The progress the account's game last saved, as it sent it; none before the first such save.
    virtual std::optional<std::string> userProgress(int64_t uid) = 0;

    // Sessions, by the digest of their token. addSession also drops the user's expired sessions
    // and all but the newest keepPerUser (by expiry, then by creation, in microseconds); it
    // returns the digests of the live sessions it trimmed.
    virtual std::vector<std::string> addSession(const std::string& digest, int64_t uid, int64_t expiresAt, int64_t now,
                            int keepPerUser, int64_t createdMicros) = 0;
    // Ends the session of that digest when it belongs to uid; false when there was none.
    virtual bool endSession(const std::string& digest, int64_t uid) = 0;
    // The session when it is live at `now` and belongs to the account userId.
    virtual std::optional<SessionRow> sessionFor(const std::string& digest, const std::string& userId,
                                                 int64_t now) = 0;
    virtual void extendSession(const std::string& digest, int64_t expiresAt) = 0;
    // Calls watch.ended for every session another process ends, soon after. False when no other
    // process can share this storage (nothing is ever called). An empty watch ends the calls:
    // none runs once this returns.
    virtual bool watchEndedSessions(SessionWatch watch) {
        (void)watch;
        return false;
    }

    // Where password attempts and registrations are counted: in this process, unless the storage
    // is shared by many.
    virtual std::unique_ptr<AttemptLedger> attemptLedger(const LoginLimits& limits) {
        return std::make_unique<MemoryAttemptLedger>(limits);
    }

    // Records. A battle's cups go to the week of nowMicros (or the next one not yet summed up)
    // and to the lifetime cups, once per digest. A new battle first redeems its ticket (one
    // battle per ticket); without one, nothing is stored and noTicket is set.
    virtual SavedRecord saveRecord(const NewRecord& record, int64_t nowMicros) = 0;
    // A new offer (its own ticket, with the seed of its deal); earlier offers stay as they are.
    virtual int64_t issueOffer(int64_t uid, int64_t recordId, int64_t ownerUid, int32_t board, int64_t seed,
                               int64_t now) = 0;

    // The same writes, handing their outcome on instead of waiting for it: the caller goes on
    // with other work, and `then` runs once (on the storage's own thread, or in the call itself)
    // after the commit. `then` must be quick and call no storage. By default they wait.
    virtual void saveRecordThen(const NewRecord& record, int64_t nowMicros, Then<SavedRecord> then);
    virtual void issueOfferThen(int64_t uid, int64_t recordId, int64_t ownerUid, int32_t board, int64_t seed,
                                int64_t now, Then<int64_t> then);
    virtual void saveUserDataThen(int64_t uid, int32_t totalRuby, int32_t userExp,
                                  const std::optional<std::string>& avatarUrl,
                                  const std::optional<std::string>& userData, Then<bool> then);
    // Since when the oldest write handed over and not yet committed has waited.
    virtual std::chrono::milliseconds writeBacklog() const { return std::chrono::milliseconds(0); }
    virtual std::optional<BattleOffer> offer(int64_t offerId) = 0;
    // The newest open offer of uid for recordId on board issued at or after `from`.
    virtual std::optional<BattleOffer> openOffer(int64_t uid, int64_t recordId, int32_t board, int64_t from) = 0;
    // Open offers issued before `before` (of uid, or of everyone when uid is 0) lapse, each once:
    // a loss of kLapsedOfferCups in the week it was offered (or the next open one) and for life.
    // Returns how many lapsed.
    virtual int lapseOffers(int64_t uid, int64_t before, int64_t nowMicros) = 0;
    // Owners other than excludeUid of servable records of the board whose owner experience lies
    // in [expLo, expHi], at most limit of them, each once.
    virtual std::vector<OpponentOwner> opponentOwners(int32_t board, int64_t excludeUid, int32_t expLo,
                                                      int32_t expHi, int limit) = 0;
    // Owners of the records offered to uid last (newest first, at most limit offers).
    virtual std::vector<int64_t> recentOpponents(int64_t uid, int limit) = 0;
    // A servable record of that owner on the board: the first at or after shuffle (wrapping).
    virtual std::optional<int64_t> ownerRecord(int32_t board, int64_t uid, int64_t shuffle) = 0;
    // Never served as an opponent again (a stored record that fails today's checks).
    virtual void hideRecord(int64_t recordId) = 0;
    // Records of the board by owners other than excludeUid, perSide at or after (exp, tieStart)
    // in (owner experience, shuffle) order and perSide before it, nearest first. Each record has a
    // random shuffle number in [0, kShuffleRange), so a random tieStart varies the records picked
    // among owners of equal experience.
    virtual std::vector<OpponentCandidate> opponentCandidates(int32_t board, int64_t excludeUid, int32_t exp,
                                                              int64_t tieStart, int perSide) = 0;
    virtual std::optional<OpponentRecord> opponentRecord(int64_t recordId) = 0;

    // Weekly cups. Rank order: cups falling, then who reached them first, then uid.
    virtual Standing standing(int64_t week, int64_t uid) = 0;
    virtual std::vector<Standing> rankedStandings(int64_t week, int64_t minCups) = 0;
    // The rows of a list of standings (in rank order) with the players' names and avatars.
    virtual std::vector<RankRow> rankRows(const std::vector<Standing>& standings) = 0;
    // Weeks before `beforeWeek` that hold cups and are not summed up yet, oldest first.
    virtual std::vector<int64_t> weeksToFinalize(int64_t beforeWeek) = 0;
    // Sums the week up once: its top list and the awards of its ranked players. False when
    // another request (or process) did it first.
    virtual bool finalizeWeek(int64_t week, int64_t minCups, const RewardTable& rewards, int topCount,
                              int64_t now) = 0;
    // The user's awards not yet delivered, marked delivered in the same step.
    virtual std::vector<Award> takeAwards(int64_t uid) = 0;
    virtual std::vector<RankRow> weekResults(int64_t week) = 0;
    // First places of summed-up weeks, newest first.
    virtual std::vector<LegendRow> legends(int limit) = 0;
};

}  // namespace tw::server
