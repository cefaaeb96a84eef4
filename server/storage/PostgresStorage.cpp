/*
 * Stores accounts, sessions, battle offers, records, weekly cups, rewards and login attempts in
 * PostgreSQL through libpqxx. The constructor brings the schema up to date on a connection of its
 * own; after that, queries go through _run, which borrows a pooled connection, opens a transaction
 * of the wanted kind, runs the caller's lambda and commits. Lambdas call statements by the names
 * prepared in _connect and read columns by position, so select lists and readers must change
 * together. Steps that stand or fall together use pqxx::work; pqxx::nontransaction lets each
 * statement commit by itself. Uploads and lapsed offers lock a week's row through openWeek, and
 * finalizeWeek claims that row, so cups are not added to a week already summed up. The session
 * listener runs on its own thread and connection, outside the pool.
 */
#include "storage/PostgresStorage.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <pqxx/notification>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <type_traits>

#include "protocol/UnicodeText.h"
#include "protocol/Week.h"
#include "storage/PostgresSchema.h"

namespace tw::server {

namespace {

// Any fixed number: the lock that serialises schema migrations between processes.
constexpr int64_t kMigrationLock = 7'265'101;

// The stored version is the number of steps already run, so it is also the index of the next one.
// With version 3 and five steps, steps[3] and steps[4] run and record versions 4 and 5. New steps
// may therefore only be appended; inserting or reordering them would skip or repeat some. All
// steps share one transaction, so a failing step undoes the earlier ones of this run along with
// their version rows, and a step must be SQL that PostgreSQL accepts inside a transaction.
void migrate(pqxx::connection& conn) {
    pqxx::work txn(conn);
    // Taken before the version is read and held until the transaction ends. A second process waits
    // here and then reads the version the first one committed, leaving it nothing to do.
    txn.exec_params("SELECT pg_advisory_xact_lock($1)", kMigrationLock);
    txn.exec("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)");
    const auto version = txn.exec("SELECT COALESCE(MAX(version), 0) FROM schema_version")[0][0].as<int64_t>();
    const auto& steps = postgresMigrations();
    for (std::size_t i = static_cast<std::size_t>(version); i < steps.size(); ++i) {
        txn.exec(steps[i]);
        txn.exec_params("INSERT INTO schema_version(version) VALUES($1)", static_cast<int64_t>(i + 1));
    }
    txn.commit();
}

// As in SQLite: accounts under an older key of their name get today's where it is free.
void rekeyNames(pqxx::connection& conn) {
    pqxx::work txn(conn);
    // The same lock as in migrate, so rekeying does not run beside a migration or another
    // process's rekeying.
    txn.exec_params("SELECT pg_advisory_xact_lock($1)", kMigrationLock);
    int changed = 0;
    // Picks only keys with a character outside the range from space to tilde; plain ASCII keys are
    // not computed again. The whole result is fetched before the loop starts, so the updates below
    // do not disturb it.
    for (const auto& row : txn.exec("SELECT uid, username, name_key FROM users WHERE name_key ~ '[^ -~]'")) {
        const std::string key = userNameKey(row[1].as<std::string>());
        if (key == row[2].as<std::string>()) continue;
        // Adds 1 if the row was changed and 0 if another account holds the key. When two old keys
        // turn into the same new one, the first row takes it, the second finds it in use and keeps
        // its old key, and is tried again at the next start.
        changed += txn.exec_params(
                          "UPDATE users SET name_key=$1 WHERE uid=$2 AND NOT EXISTS "
                          "(SELECT 1 FROM users WHERE name_key=$1)",
                          key, row[0].as<int64_t>())
                       .affected_rows();
    }
    txn.commit();
    if (changed > 0) spdlog::info("{} account names given today's key", changed);
}

// Expects the columns in exactly this order from both user_by_name and user_by_id. A null text
// column reads as an empty string through c_str(), while a null number makes as<>() throw, which
// _run turns into StorageError; only column 8 may be a null number.
UserRow readUser(const pqxx::row& r) {
    UserRow u;
    u.uid = r[0].as<int64_t>();
    u.userId = r[1].c_str();
    u.username = r[2].c_str();
    u.email = r[3].c_str();
    u.accountType = r[4].c_str();
    u.avatarUrl = r[5].c_str();
    u.passwordHash = r[6].c_str();
    u.userExp = r[7].as<int32_t>();
    if (!r[8].is_null()) u.totalRuby = r[8].as<int32_t>();
    u.lifetimeCups = r[9].as<int64_t>();
    return u;
}

// Columns 1 to 4 are cups, user id, name and avatar. Column 0 is read only when it holds the rank;
// otherwise the rank is the row's position, starting at 1 because rows is still empty for the
// first row.
std::vector<RankRow> readRankRows(const pqxx::result& res, bool rankInColumn0) {
    std::vector<RankRow> rows;
    for (const auto& r : res) {
        RankRow row;
        row.rank = rankInColumn0 ? r[0].as<int32_t>() : static_cast<int32_t>(rows.size() + 1);
        row.cups = r[1].as<int64_t>();
        row.userId = r[2].c_str();
        row.username = r[3].c_str();
        row.avatarUrl = r[4].c_str();
        rows.push_back(std::move(row));
    }
    return rows;
}

// See SqliteStorage: the week of `now`, or the next one not yet summed up. With `lock` the week
// row is share-locked, so summing it up waits for this upload to commit.
int64_t openWeek(pqxx::work& txn, int64_t nowMicros, bool lock) {
    // Weeks are counted from seconds, while callers pass microseconds.
    int64_t week = weekIndexAt(nowMicros / 1'000'000);
    for (;;) {
        // A lock needs a row to hold. Were the row absent, the locked read would come back empty
        // and the week would count as open with nothing locked, so open_week runs first.
        if (lock) txn.exec_prepared("open_week", week);
        auto r = txn.exec_prepared(lock ? "week_state_locked" : "week_state", week);
        // No row, or a false flag, means the week is still open. If week 100 is summed up and 101
        // has no row, the loop passes 100 and returns 101.
        if (r.empty() || !r[0][0].as<bool>()) return week;
        ++week;
    }
}

}  // namespace

// The pool gets at least one connection even when poolSize is 0. Its factory captures this, so the
// object must stay at one address for as long as the pool may open connections.
PostgresStorage::PostgresStorage(const std::string& conninfo, std::size_t poolSize)
    : _conninfo(conninfo), _pool(std::max<std::size_t>(1, poolSize), [this] { return _connect(); }) {
    try {
        auto conn = _connect();
        migrate(*conn);
        rekeyNames(*conn);
    } catch (const StorageError&) {
        // Already carries its own message from _connect; passing it on unchanged avoids a second
        // "postgres:" prefix.
        throw;
    } catch (const std::exception& e) {
        throw StorageError(fmt::format("postgres: {}", e.what()));
    }
}

// An empty watch stops and joins the listener thread, so no callback runs while the members are
// being destroyed.
PostgresStorage::~PostgresStorage() { watchEndedSessions({}); }

std::unique_ptr<pqxx::connection> PostgresStorage::_connect() const {
    try {
        auto conn = std::make_unique<pqxx::connection>(_conninfo);
        // Prepared statements belong to one connection, so the full set is registered on each new
        // one; a connection made without this step could not serve the lambdas.
        for (const auto& [name, sql] : postgresStatements()) conn->prepare(name, sql);
        return conn;
    } catch (const std::exception& e) {
        throw StorageError(fmt::format("postgres: cannot connect: {}", e.what()));
    }
}

// One transaction with retries: a deadlock or serialization failure is tried again, a broken
// connection is dropped and tried once more on a fresh one. Everything else becomes StorageError.
template <typename Txn, typename F>
auto PostgresStorage::_run(F&& f) {
    // The lambda runs afresh on each attempt, so it must build its result inside itself; anything
    // it captures by reference and changes carries over to the next try. Both kinds of retry share
    // this counter: a deadlock followed by a broken connection gives up at the second attempt.
    for (int attempt = 0;; ++attempt) {
        // Acquired outside the try, so an error from here goes straight to the caller without a
        // retry. It is declared before txn, which means the transaction is closed before the
        // connection is given back.
        auto conn = _pool.acquire();
        try {
            Txn txn(*conn);
            // A void lambda has no value to keep. In both branches the commit comes before the
            // return, so a caller gets a result only once it is committed; an early return inside
            // the lambda commits as well, and only an exception rolls back.
            if constexpr (std::is_void_v<decltype(f(txn))>) {
                f(txn);
                txn.commit();
                return;
            } else {
                auto out = f(txn);
                txn.commit();
                return out;
            }
        } catch (const pqxx::in_doubt_error& e) {
            // The connection was lost during the commit, and the server may or may not have
            // applied it. Running the lambda again could apply it twice, so this is not retried.
            conn.discard();
            throw StorageError(fmt::format("postgres: commit in doubt: {}", e.what()));
        } catch (const pqxx::broken_connection& e) {
            conn.discard();
            // Two tries in all. A nontransaction has no commit of its own, so a write whose answer
            // was lost lands here and is run again; a lone write must therefore bear being
            // repeated.
            if (attempt >= 1) throw StorageError(fmt::format("postgres: {}", e.what()));
        } catch (const pqxx::transaction_rollback& e) {
            // Up to five tries, attempts 0 to 4. PostgreSQL has already undone the transaction, so
            // repeating it is sound, and the connection is still usable.
            if (attempt >= 4) throw StorageError(fmt::format("postgres: {}", e.what()));
        } catch (const StorageError&) {
            // Thrown by a lambda to refuse its own work: the transaction is destroyed without a
            // commit, so what it wrote under pqxx::work is undone.
            throw;
        } catch (const std::exception& e) {
            throw StorageError(fmt::format("postgres: {}", e.what()));
        }
    }
}

void PostgresStorage::ping() {
    _run<pqxx::nontransaction>([](pqxx::nontransaction& t) { t.exec_prepared("ping"); });
}

CreateUserResult PostgresStorage::createUser(const NewUser& u) {
    return _run<pqxx::work>([&](pqxx::work& t) {
        CreateUserResult out;
        // Answers the common case early. It does not reserve the name; the insert below decides
        // between racing requests.
        if (!t.exec_prepared("name_taken", u.nameKey).empty()) {
            out.status = CreateUserStatus::NameTaken;
            return out;
        }
        auto r = t.exec_prepared("insert_user", u.userId, u.username, u.nameKey, u.email, u.passwordHash,
                                 u.accountType, u.platform, u.isBot, u.createdAt);
        // A returned row carries the new uid; no row means the insert met an existing account.
        if (!r.empty()) {
            out.uid = r[0][0].as<int64_t>();
            return out;
        }
        // Lost a race, or the id is taken: which one decides what the caller does next.
        out.status = t.exec_prepared("name_taken", u.nameKey).empty() ? CreateUserStatus::IdTaken
                                                                      : CreateUserStatus::NameTaken;
        return out;
    });
}

std::optional<UserRow> PostgresStorage::userByNameKey(const std::string& nameKey) {
    return _run<pqxx::nontransaction>([&](pqxx::nontransaction& t) -> std::optional<UserRow> {
        auto r = t.exec_prepared("user_by_name", nameKey);
        if (r.empty()) return std::nullopt;
        return readUser(r[0]);
    });
}

std::optional<UserRow> PostgresStorage::userById(const std::string& userId) {
    return _run<pqxx::nontransaction>([&](pqxx::nontransaction& t) -> std::optional<UserRow> {
        auto r = t.exec_prepared("user_by_id", userId);
        if (r.empty()) return std::nullopt;
        return readUser(r[0]);
    });
}

void PostgresStorage::setPasswordHash(int64_t uid, const std::string& hash) {
    // An unknown uid changes nothing and is not reported to the caller.
    _run<pqxx::nontransaction>([&](pqxx::nontransaction& t) { t.exec_prepared("set_password", uid, hash); });
}

void PostgresStorage::saveUserData(int64_t uid, int32_t totalRuby, int32_t userExp,
                                   const std::optional<std::string>& avatarUrl,
                                   const std::optional<std::string>& userData) {
    // One statement: atomic and durable on its own, without BEGIN and COMMIT round trips.
    _run<pqxx::nontransaction>([&](pqxx::nontransaction& t) {
        // A missing avatar is sent as SQL NULL, which differs from an empty string. Missing
        // userData instead selects a statement without that parameter, so the call cannot
        // overwrite saved progress with nothing.
        const char* avatar = avatarUrl ? avatarUrl->c_str() : nullptr;
        if (userData)
            t.exec_prepared("save_user_progress", uid, totalRuby, userExp, avatar, *userData);
        else
            t.exec_prepared("save_user_data", uid, totalRuby, userExp, avatar);
    });
}

std::optional<std::string> PostgresStorage::userProgress(int64_t uid) {
    return _run<pqxx::nontransaction>([&](pqxx::nontransaction& t) -> std::optional<std::string> {
        auto r = t.exec_prepared("user_progress", uid);
        // A missing account and an account without saved progress give the same answer; a stored
        // empty string is returned as a value.
        if (r.empty() || r[0][0].is_null()) return std::nullopt;
        return r[0][0].as<std::string>();
    });
}

std::vector<std::string> PostgresStorage::addSession(const std::string& digest, int64_t uid, int64_t expiresAt,
                                                    int64_t now, int keepPerUser, int64_t createdMicros) {
    return _run<pqxx::work>([&](pqxx::work& t) {
        // Expired sessions go first so that they do not use up places in keepPerUser, and the new
        // one is inserted before trimming so that it counts towards the limit. All three steps
        // commit together, and the digests removed by the trim go back to the caller.
        t.exec_prepared("drop_expired_sessions", uid, now);
        t.exec_prepared("insert_session", digest, uid, expiresAt, createdMicros);
        std::vector<std::string> trimmed;
        for (const auto& r : t.exec_prepared("trim_sessions", uid, keepPerUser)) trimmed.emplace_back(r[0].c_str());
        return trimmed;
    });
}

bool PostgresStorage::endSession(const std::string& digest, int64_t uid) {
    return _run<pqxx::nontransaction>([&](pqxx::nontransaction& t) {
        return !t.exec_prepared("end_session", digest, uid).empty();
    });
}

namespace {

// Shared by the offer and open_offer statements, which must select these seven columns in this
// order. saveRecord also reads the state straight from column 6.
BattleOffer readOffer(const pqxx::row& r) {
    BattleOffer o;
    o.id = r[0].as<int64_t>();
    o.uid = r[1].as<int64_t>();
    o.recordId = r[2].as<int64_t>();
    o.board = r[3].as<int32_t>();
    o.seed = r[4].as<int64_t>();
    o.issuedAt = r[5].as<int64_t>();
    o.state = r[6].as<int>();
    return o;
}

}  // namespace

int64_t PostgresStorage::issueOffer(int64_t uid, int64_t recordId, int64_t ownerUid, int32_t board, int64_t seed,
                                    int64_t now) {
    // One statement, without BEGIN and COMMIT round trips. Tried again on a fresh connection
    // after a broken one, it takes the offer the first try may have stored rather than make a
    // second (which would lapse unplayed as a loss).
    int tries = 0;
    // tries lives outside the lambda so that it survives a retry: the first run sees 0 and issues
    // the offer, and any later run sees at least 1 and uses the repeatable statement.
    const int64_t id = _run<pqxx::nontransaction>([&](pqxx::nontransaction& t) {
        const char* statement = tries++ == 0 ? "issue_offer" : "issue_offer_again";
        return t.exec_prepared(statement, uid, recordId, board, seed, now, ownerUid)[0][0].as<int64_t>();
    });
    // Offers played or lapsed days ago are kept no longer; see SqliteStorage.
    if (id % kPruneOffersEvery == 0) {
        try {
            _run<pqxx::nontransaction>([&](pqxx::nontransaction& t) {
                t.exec_prepared("drop_finished_offers", uid, now - kFinishedOfferSeconds);
            });
        } catch (const StorageError& e) {
            spdlog::warn("old offers not pruned: {}", e.what());  // the offer itself is stored
        }
    }
    return id;
}

std::optional<BattleOffer> PostgresStorage::offer(int64_t offerId) {
    return _run<pqxx::nontransaction>([&](pqxx::nontransaction& t) -> std::optional<BattleOffer> {
        auto r = t.exec_prepared("offer", offerId);
        if (r.empty()) return std::nullopt;
        return readOffer(r[0]);
    });
}

std::optional<BattleOffer> PostgresStorage::openOffer(int64_t uid, int64_t recordId, int32_t board,
                                                      int64_t from) {
    return _run<pqxx::nontransaction>([&](pqxx::nontransaction& t) -> std::optional<BattleOffer> {
        auto r = t.exec_prepared("open_offer", uid, recordId, board, from);
        if (r.empty()) return std::nullopt;
        return readOffer(r[0]);
    });
}

// A uid of 0 means all accounts. Claiming the offers and taking the cups share one transaction, so
// a failure leaves the offers open to lapse again later. The count returned includes offers with
// no forfeit.
int PostgresStorage::lapseOffers(int64_t uid, int64_t before, int64_t nowMicros) {
    return _run<pqxx::work>([&](pqxx::work& t) {
        // Each offer lapses once, whichever process gets to it: the update claims it.
        auto rows = uid != 0 ? t.exec_prepared("lapse_offers_of", uid, before) : t.exec_prepared("lapse_offers", before);
        for (const auto& r : rows) {
            const int64_t forfeit = r[2].as<int64_t>();
            if (forfeit == 0) continue;
            // Column 1 is in seconds and openWeek wants microseconds. The forfeit is booked to the
            // week of that time, or to the next open one if that week is already summed up.
            const int64_t week = openWeek(t, r[1].as<int64_t>() * 1'000'000, true);
            t.exec_prepared("add_cups", week, r[0].as<int64_t>(), forfeit, nowMicros);
        }
        return static_cast<int>(rows.size());
    });
}

std::vector<OpponentOwner> PostgresStorage::opponentOwners(int32_t board, int64_t excludeUid, int32_t expLo,
                                                           int32_t expHi, int limit) {
    return _run<pqxx::nontransaction>([&](pqxx::nontransaction& t) {
        std::vector<OpponentOwner> out;
        // The statement takes the experience range before the excluded account, unlike this
        // method's own parameters. Both are plain integers, so a swap would compile and give wrong
        // opponents.
        for (const auto& r : t.exec_prepared("opponent_owners", board, expLo, expHi, excludeUid, limit))
            out.push_back({r[0].as<int64_t>(), r[1].as<int32_t>()});
        return out;
    });
}

std::vector<int64_t> PostgresStorage::recentOpponents(int64_t uid, int limit) {
    return _run<pqxx::nontransaction>([&](pqxx::nontransaction& t) {
        std::vector<int64_t> out;
        for (const auto& r : t.exec_prepared("recent_opponents", uid, limit)) out.push_back(r[0].as<int64_t>());
        return out;
    });
}

std::optional<int64_t> PostgresStorage::ownerRecord(int32_t board, int64_t uid, int64_t shuffle) {
    return _run<pqxx::nontransaction>([&](pqxx::nontransaction& t) -> std::optional<int64_t> {
        auto r = t.exec_prepared("owner_record", board, uid, shuffle);
        if (r.empty()) return std::nullopt;
        return r[0][0].as<int64_t>();
    });
}

void PostgresStorage::hideRecord(int64_t recordId) {
    _run<pqxx::nontransaction>([&](pqxx::nontransaction& t) { t.exec_prepared("hide_record", recordId); });
}

void PostgresStorage::probe(int64_t now) {
    _run<pqxx::work>([&](pqxx::work& t) {
        // The value written must read back within the same transaction, and the two statements
        // after it raise an error if they cannot run. A mismatch throws, which also undoes the
        // write.
        t.exec_prepared("probe_write", now);
        auto r = t.exec_prepared("probe_read");
        if (r.empty() || r[0][0].as<int64_t>() != now) throw StorageError("the probe row did not read back");
        t.exec_prepared("probe_users");
        t.exec_prepared("probe_sessions");
    });
}

std::optional<SessionRow> PostgresStorage::sessionFor(const std::string& digest, const std::string& userId,
                                                      int64_t now) {
    return _run<pqxx::nontransaction>([&](pqxx::nontransaction& t) -> std::optional<SessionRow> {
        // An empty result does not tell which of digest, user or time failed to match.
        auto r = t.exec_prepared("session_for", digest, userId, now);
        if (r.empty()) return std::nullopt;
        return SessionRow{r[0][0].as<int64_t>(), r[0][1].as<int64_t>()};
    });
}

void PostgresStorage::extendSession(const std::string& digest, int64_t expiresAt) {
    // The new expiry is the first parameter here and the digest the second, the reverse of the
    // method's own order.
    _run<pqxx::nontransaction>(
        [&](pqxx::nontransaction& t) { t.exec_prepared("extend_session", expiresAt, digest); });
}

// Challenge records take the short path and return at once. A battle locks its week, looks for the
// same upload, checks its offer and time span, spends the offer, inserts the record and adds the
// cups, all in one transaction. Refusals are flags in the result rather than exceptions.
SavedRecord PostgresStorage::saveRecord(const NewRecord& rec, int64_t nowMicros) {
    if (!rec.battle) {
        // A challenge record is one statement: no BEGIN and COMMIT round trips. Tried again
        // after a broken connection it may be stored twice, as a game that sends it again would.
        return _run<pqxx::nontransaction>([&](pqxx::nontransaction& t) {
            const std::string seed = rec.dealSeed ? std::to_string(*rec.dealSeed) : "";
            // Uses the same 14 parameters as the battle insert further down; a new parameter has
            // to be added to both calls in the same place. The nulls stand for result, cups,
            // opponent and week, then for offer and the two span ends.
            auto r = t.exec_prepared("insert_record", rec.uid, rec.board, rec.score, rec.replay, rec.digest,
                                     nowMicros / 1'000'000, nullptr, nullptr, nullptr, nullptr,
                                     seed.empty() ? nullptr : seed.c_str(), nullptr, nullptr, nullptr);
            if (r.empty()) throw StorageError("record owner is missing");
            SavedRecord out;
            out.recordId = r[0][0].as<int64_t>();
            return out;
        });
    }
    return _run<pqxx::work>([&](pqxx::work& t) {
        SavedRecord out;
        // The week first: its row lock makes summing the week up wait for this upload.
        if (rec.battle) out.week = openWeek(t, nowMicros, true);
        const BattleUpload* b = rec.battle ? &*rec.battle : nullptr;
        // Fills in the totals for a repeated upload without adding cups. The weekly figure is for
        // the week open now, which can be later than the one the battle was first counted in.
        auto totalsSoFar = [&] {
            auto w = t.exec_prepared("weekly_cups_of", out.week, rec.uid);
            out.weeklyCups = w.empty() ? 0 : w[0][0].as<int64_t>();
            auto l = t.exec_prepared("lifetime_cups_of", rec.uid);
            out.lifetimeCups = l.empty() ? 0 : l[0][0].as<int64_t>();
        };
        // Looks for this account's record with the same digest and, if there is one, turns out
        // into the answer for a duplicate. It is asked at three points, because at PostgreSQL's
        // default isolation a later statement can see a record that a racing request has committed
        // since.
        auto earlier = [&] {
            auto existing = t.exec_prepared("battle_by_digest", rec.uid, rec.digest);
            if (existing.empty()) return false;
            out.recordId = existing[0][0].as<int64_t>();
            out.duplicate = true;
            if (b) totalsSoFar();
            return true;
        };
        if (b) {
            // A repeated upload answers as before (its offer is part of its digest); another
            // upload on an offer already played gets nothing.
            if (earlier()) return out;
            // An upload that names its offer is refused at once if that offer is unknown or no
            // longer open.
            if (b->offerId != 0) {
                auto o = t.exec_prepared("offer", b->offerId);
                if (o.empty() || o[0][6].as<int>() != kOfferOpen) {
                    out.noTicket = true;
                    return out;
                }
            }
            // Checked before the offer is spent, so an overlapping upload leaves its offer open.
            if (b->checkOverlap && !t.exec_prepared("battle_overlap", rec.uid, b->spanFrom, b->spanTo).empty()) {
                out.overlaps = true;
                return out;
            }
            // A new battle spends its offer first (a racing twin waits here for the offer's row and
            // then finds the record saved).
            int64_t offerId = b->offerId;
            // An upload without an offer id is matched to an open offer for the same account,
            // opponent record and board. If none is found, offerId stays 0 and the next condition
            // refuses the upload without running the update.
            if (offerId == 0) {
                auto open = t.exec_prepared("open_offer", rec.uid, b->opponentRecordId, rec.board, b->ticketsIssuedFrom);
                if (!open.empty()) offerId = open[0][0].as<int64_t>();
            }
            if (offerId == 0 || t.exec_prepared("redeem_offer", offerId, rec.uid, b->opponentRecordId, rec.board,
                                                b->ticketsIssuedFrom)
                                        .affected_rows() != 1) {
                // Two identical uploads can both pass the checks above. The first spends the offer
                // and commits; the second then changes 0 rows, finds the first one's record here
                // and answers as a duplicate instead of reporting a missing ticket.
                if (earlier()) return out;
                out.noTicket = true;
                return out;
            }
        }
        // Null parameters go to libpq as null pointers.
        const std::string cups = b ? std::to_string(b->cups) : "";
        const std::string opponent = b ? std::to_string(b->opponentRecordId) : "";
        const std::string week = std::to_string(out.week);
        auto orNull = [b](const std::string& v) { return b ? v.c_str() : nullptr; };
        const std::string seed = rec.dealSeed ? std::to_string(*rec.dealSeed) : "";
        // Stores the id the upload itself named. An offer found through open_offer is spent but is
        // not written to the record, which keeps null here.
        const std::string offerText = b && b->offerId != 0 ? std::to_string(b->offerId) : "";
        // The span is stored only for uploads that ask for the overlap check; others keep null at
        // both ends.
        const std::string spanFrom = b && b->checkOverlap ? std::to_string(b->spanFrom) : "";
        const std::string spanTo = b && b->checkOverlap ? std::to_string(b->spanTo) : "";
        auto nullIfEmpty = [](const std::string& v) { return v.empty() ? nullptr : v.c_str(); };
        auto r = t.exec_prepared("insert_record", rec.uid, rec.board, rec.score, rec.replay, rec.digest,
                                 nowMicros / 1'000'000, b ? b->result.c_str() : nullptr, orNull(cups),
                                 orNull(opponent), orNull(week), nullIfEmpty(seed), nullIfEmpty(offerText),
                                 nullIfEmpty(spanFrom), nullIfEmpty(spanTo));
        if (r.empty()) {
            // The same upload was saved before (or by a request racing this one).
            if (!earlier()) throw StorageError("record owner is missing");
            return out;
        }
        out.recordId = r[0][0].as<int64_t>();
        if (!b) return out;
        // Runs in the same transaction as the record, so a battle is not saved without its cups or
        // the other way round. The one row returned holds the new weekly and lifetime totals, and
        // a null lifetime counts as 0.
        auto totals = t.exec_prepared("add_cups", out.week, rec.uid, b->cups, nowMicros);
        out.weeklyCups = totals[0][0].as<int64_t>();
        out.lifetimeCups = totals[0][1].is_null() ? 0 : totals[0][1].as<int64_t>();
        return out;
    });
}

std::vector<OpponentCandidate> PostgresStorage::opponentCandidates(int32_t board, int64_t excludeUid,
                                                                   int32_t exp, int64_t tieStart,
                                                                   int perSide) {
    return _run<pqxx::nontransaction>([&](pqxx::nontransaction& t) {
        std::vector<OpponentCandidate> out;
        // The order here is board, experience, tie start, excluded account, which again differs
        // from the method's parameters.
        for (const auto& r : t.exec_prepared("candidates", board, exp, tieStart, excludeUid, perSide)) {
            out.push_back({r[0].as<int64_t>(), r[1].as<int32_t>()});
        }
        return out;
    });
}

std::optional<OpponentRecord> PostgresStorage::opponentRecord(int64_t recordId) {
    return _run<pqxx::nontransaction>([&](pqxx::nontransaction& t) -> std::optional<OpponentRecord> {
        auto res = t.exec_prepared("opponent_record", recordId);
        if (res.empty()) return std::nullopt;
        const auto& r = res[0];
        OpponentRecord o;
        o.recordId = r[0].as<int64_t>();
        o.board = r[1].as<int32_t>();
        o.replay = r[2].c_str();
        o.userId = r[3].c_str();
        o.username = r[4].c_str();
        o.avatarUrl = r[5].c_str();
        o.userExp = r[6].as<int32_t>();
        // Null for records saved without a deal seed; the field is then left as the struct starts
        // it, so that absence is not mistaken for seed 0.
        if (!r[7].is_null()) o.dealSeed = r[7].as<int64_t>();
        o.ownerUid = r[8].as<int64_t>();
        return o;
    });
}

Standing PostgresStorage::standing(int64_t week, int64_t uid) {
    return _run<pqxx::nontransaction>([&](pqxx::nontransaction& t) {
        // An account with no row for the week gets zeros rather than an error, so callers need no
        // separate case for it.
        Standing s{uid, 0, 0};
        auto r = t.exec_prepared("standing", week, uid);
        if (!r.empty()) {
            s.cups = r[0][0].as<int64_t>();
            s.reachedAt = r[0][1].as<int64_t>();
        }
        return s;
    });
}

std::vector<Standing> PostgresStorage::rankedStandings(int64_t week, int64_t minCups) {
    auto out = _run<pqxx::nontransaction>([&](pqxx::nontransaction& t) {
        std::vector<Standing> standings;
        auto res = t.exec_prepared("ranked_standings", week, minCups);
        standings.reserve(res.size());
        for (const auto& r : res)
            standings.push_back({r[0].as<int64_t>(), r[1].as<int64_t>(), r[2].as<int64_t>()});
        return standings;
    });
    // The order is fixed here by sortByRank and does not rest on the order in which the statement
    // returns rows.
    sortByRank(out);
    return out;
}

// The standings must come in already ranked, since the rank is the position in the output. An
// account that no longer exists is skipped and those after it move up: uids 5, 8 and 9 with 8
// missing give ranks 1 and 2 to 5 and 9. Each standing costs one query, so the list should be
// short.
std::vector<RankRow> PostgresStorage::rankRows(const std::vector<Standing>& standings) {
    return _run<pqxx::nontransaction>([&](pqxx::nontransaction& t) {
        std::vector<RankRow> rows;
        for (const Standing& s : standings) {
            auto r = t.exec_prepared("user_brief", s.uid);
            if (r.empty()) continue;
            rows.push_back({static_cast<int32_t>(rows.size() + 1), r[0][0].c_str(), r[0][1].c_str(),
                            r[0][2].c_str(), s.cups});
        }
        return rows;
    });
}

std::vector<int64_t> PostgresStorage::weeksToFinalize(int64_t beforeWeek) {
    return _run<pqxx::nontransaction>([&](pqxx::nontransaction& t) {
        std::vector<int64_t> out;
        // A week listed here may be claimed by another process before the caller gets to it;
        // finalizeWeek then returns false.
        for (const auto& r : t.exec_prepared("weeks_to_finalize", beforeWeek)) {
            out.push_back(r[0].as<int64_t>());
        }
        return out;
    });
}

bool PostgresStorage::finalizeWeek(int64_t week, int64_t minCups, const RewardTable& rewards, int topCount,
                                   int64_t now) {
    return _run<pqxx::work>([&](pqxx::work& t) {
        // The claim waits for uploads that hold the week's row, and makes every later claim find
        // the week done: one request in all processes sums it up.
        if (t.exec_prepared("claim_week", week, now).affected_rows() != 1) return false;
        // Reads far enough for both uses. With topCount 3 and rewards down to rank 10, ten rows
        // are read: ranks 1 to 3 enter the week's results and ranks 1 to 10 can earn an award.
        const int64_t depth = std::max<int64_t>(topCount, rewards.lastRewardedRank());
        auto ranked = t.exec_prepared("week_ranking", week, minCups, depth);
        for (std::size_t i = 0; i < ranked.size(); ++i) {
            // The rank is the row's place in week_ranking, so accounts with equal cups still get
            // different ranks, and that statement's order decides who is paid.
            const auto rank = static_cast<int32_t>(i + 1);
            const auto uid = ranked[i][0].as<int64_t>();
            const auto cups = ranked[i][1].as<int64_t>();
            if (rank <= topCount) t.exec_prepared("insert_week_result", week, rank, uid, cups);
            // Ranks without a reward get no award row.
            if (int32_t rubies = rewards.rubiesFor(rank); rubies > 0) {
                t.exec_prepared("insert_award", week, uid, rank, rubies);
            }
        }
        // The claim, results and awards commit together. An error on the way undoes the claim too,
        // so the week can be summed up by a later call.
        return true;
    });
}

std::vector<Award> PostgresStorage::takeAwards(int64_t uid) {
    auto out = _run<pqxx::nontransaction>([&](pqxx::nontransaction& t) {
        std::vector<Award> awards;
        for (const auto& r : t.exec_prepared("take_awards", uid)) {
            awards.push_back({r[0].as<int64_t>(), r[1].as<int32_t>(), r[2].as<int32_t>()});
        }
        return awards;
    });
    // Puts the oldest week first, whatever order the rows arrived in.
    std::sort(out.begin(), out.end(), [](const Award& a, const Award& b) { return a.week < b.week; });
    return out;
}

std::vector<RankRow> PostgresStorage::weekResults(int64_t week) {
    return _run<pqxx::nontransaction>(
        [&](pqxx::nontransaction& t) { return readRankRows(t.exec_prepared("week_results", week), true); });
}

std::vector<LegendRow> PostgresStorage::legends(int limit) {
    return _run<pqxx::nontransaction>([&](pqxx::nontransaction& t) {
        std::vector<LegendRow> out;
        for (const auto& r : t.exec_prepared("legends", limit)) {
            // Column 1 fills the last field, after the three texts, so the columns are
            // deliberately not read in sequence.
            out.push_back({r[0].as<int64_t>(), r[2].c_str(), r[3].c_str(), r[4].c_str(), r[1].as<int64_t>()});
        }
        return out;
    });
}

}  // namespace tw::server

namespace tw::server {

// Counts in the shared tables. Each admission holds the account's and the address's advisory
// locks for its few statements (never during the hash), so parallel attempts on many processes
// are counted one after the other, exactly as one process counts them.
class PostgresStorage::Ledger final : public AttemptLedger {
public:
    Ledger(PostgresStorage& storage, LoginLimits limits) : _storage(storage), _limits(limits) {}

    // Returns the id of the stored attempt, which the caller hands to release or succeeded, or 0
    // when the login is refused; a refused attempt is not stored. Times are in microseconds.
    int64_t admitLogin(const std::string& nameKey, const std::string& address, bool ownersDevice,
                       int64_t now) override {
        _expire(now);
        return _storage._run<pqxx::work>([&](pqxx::work& t) -> int64_t {
            // Must come before the counting. Two attempts that both counted first would each miss
            // the other and could both be let in.
            t.exec_prepared("attempt_lock", nameKey, address);
            // The two times are the starts of the windows: one minute back, and the account window
            // back. An account window of 900 seconds becomes 900'000'000 microseconds.
            auto r = t.exec_prepared("attempt_counts", nameKey, address, now - kMinute,
                                     now - _limits.accountWindowSeconds * 1'000'000)[0];
            LoginCounts c{r[0].as<int64_t>(), r[1].as<int64_t>(), r[2].as<int64_t>(), r[3].as<int64_t>()};
            if (!admitsLogin(c, _limits, ownersDevice)) return 0;
            return t.exec_prepared("attempt_insert", nameKey, address, now)[0][0].as<int64_t>();
        });
    }

    // The id alone finds the row, so the name and address are not needed here.
    void release(int64_t attempt, const std::string&, const std::string&) override {
        _storage._run<pqxx::nontransaction>(
            [&](pqxx::nontransaction& t) { t.exec_prepared("attempt_release", attempt); });
    }

    void succeeded(int64_t attempt, const std::string& nameKey, const std::string& address) override {
        // Removing this attempt and settling the earlier ones for the name and address happen
        // together or not at all.
        _storage._run<pqxx::work>([&](pqxx::work& t) {
            t.exec_prepared("attempt_release", attempt);
            t.exec_prepared("attempt_settle", nameKey, address);
        });
    }

    bool admitRegistration(const std::string& address, int64_t now) override {
        _expire(now);
        return _storage._run<pqxx::work>([&](pqxx::work& t) {
            t.exec_prepared("registration_lock", address);
            // Counts the last hour before adding. With a limit of 3, an address with 2
            // registrations is admitted and stored as the third, and the next one counts 3 and is
            // refused.
            if (t.exec_prepared("registration_count", address, now - kHour)[0][0].as<int64_t>() >=
                _limits.registrationsPerAddress) {
                return false;
            }
            t.exec_prepared("registration_insert", address, now);
            return true;
        });
    }

private:
    static constexpr int64_t kMinute = 60'000'000;
    static constexpr int64_t kHour = 60 * kMinute;

    // Rows past every window are dropped about once a minute by each process.
    void _expire(int64_t now) {
        // Starts at 0, so the first call cleans up. When several threads find it due, the exchange
        // succeeds for one of them, which moves the time a minute ahead; the others return without
        // waiting.
        int64_t due = _nextExpiry.load();
        if (now < due || !_nextExpiry.compare_exchange_strong(due, now + kMinute)) return;
        _storage._run<pqxx::nontransaction>([&](pqxx::nontransaction& t) {
            // Keeps rows for the longer of the two windows, since both counts read the same
            // attempts. An account window of 30 seconds still keeps a full minute; one of 900
            // seconds keeps 15 minutes.
            t.exec_prepared("attempts_expire", now - std::max(kMinute, _limits.accountWindowSeconds * 1'000'000));
            t.exec_prepared("registrations_expire", now - kHour);
        });
    }

    // A reference, not ownership: the storage must outlive its ledgers.
    PostgresStorage& _storage;
    const LoginLimits _limits;
    // Belongs to one ledger object, while the counts themselves live in the database and are
    // shared.
    std::atomic<int64_t> _nextExpiry{0};
};

std::unique_ptr<AttemptLedger> PostgresStorage::attemptLedger(const LoginLimits& limits) {
    return std::make_unique<Ledger>(*this, limits);
}

// A connection of its own that LISTENs for ended sessions and hands each to the watch. When the
// connection breaks it says so (the watch then trusts nothing it kept) and connects again.
class PostgresStorage::Listener {
public:
    Listener(std::string conninfo, SessionWatch watch)
        : _conninfo(std::move(conninfo)), _watch(std::move(watch)), _thread([this] { _loop(); }) {}
    ~Listener() {
        // The loop looks at this flag between waits of 200 milliseconds, so the join is normally
        // short, though it also waits out a connection attempt or a callback in progress. A
        // callback must not destroy the listener, as the thread would then be joining itself.
        _stop = true;
        _thread.join();
    }

private:
    struct Receiver final : pqxx::notification_receiver {
        // Constructing the base class starts the LISTEN on this channel, so the name must match
        // the one notifications are sent to. The watch is held by reference and outlives the
        // receiver, which exists only inside _loop.
        Receiver(pqxx::connection_base& c, const SessionWatch& w)
            : pqxx::notification_receiver(c, "twinline_sessions"), watch(w) {}
        void operator()(const std::string& payload, int) override { watch.ended(payload); }
        const SessionWatch& watch;
    };

    void _loop() {
        bool warned = false;
        while (!_stop) {
            try {
                // A plain connection without the prepared statements, since it runs none of them.
                pqxx::connection conn(_conninfo);
                Receiver receiver(conn, _watch);
                conn.get_notifs();
                // Reported only once the receiver is registered, so a session that ends after this
                // point is heard. Declaring it earlier would leave a gap in which an ended session
                // goes unnoticed.
                _watch.listening(true);
                warned = false;
                while (!_stop) conn.await_notification(0, 200'000);
            } catch (const std::exception& e) {
                // One warning for each outage; the flag is cleared when a connection succeeds, so
                // repeated failed attempts do not fill the log.
                if (!warned) spdlog::warn("postgres: listening for ended sessions: {}", e.what());
                warned = true;
            }
            // Reached after a broken connection, a failed attempt and a normal stop alike. It
            // comes before the pause, so the watch does not go on relying on what it kept while
            // nothing is being heard.
            _watch.listening(false);
            // Waits about one second before reconnecting, in five slices so that a stop is noticed
            // within 200 milliseconds.
            for (int i = 0; i < 5 && !_stop; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }

    const std::string _conninfo;
    const SessionWatch _watch;
    std::atomic<bool> _stop{false};
    // Declared last because members are initialised in order of declaration: the thread reads the
    // three above as soon as it starts.
    std::thread _thread;
};

bool PostgresStorage::watchEndedSessions(SessionWatch watch) {
    // The old listener is joined before a new one starts, so two watches do not run side by side.
    // A watch without an ended callback just stops listening. One that has it needs listening as
    // well, because _loop calls that without checking.
    _listener.reset();
    if (watch.ended) _listener = std::make_unique<Listener>(_conninfo, std::move(watch));
    return true;
}

}  // namespace tw::server
