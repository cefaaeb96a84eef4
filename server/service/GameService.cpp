#include "service/GameService.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <future>
#include <numeric>

#include "protocol/AvatarValue.h"
#include "protocol/Messages.h"
#include "protocol/UnicodeText.h"
#include "protocol/Week.h"
#include "protocol/Wire.h"
#include "service/BattleVerdict.h"
#include "service/Crypto.h"
#include "service/MoveReplay.h"
#include "service/ReplayCheck.h"

namespace tw::server {

using nlohmann::json;

namespace {

constexpr std::size_t kMaxNameChars = 32;
constexpr std::size_t kMinChars = 5;
constexpr std::size_t kMaxPasswordBytes = 1024;

// Null means the field was not sent; a field sent empty gives a pointer to an empty string. The
// pointer leads into form and is valid only while form lives.
const std::string* field(const Form& form, const char* name) {
    auto it = form.find(name);
    return it == form.end() ? nullptr : &it->second;
}

// The largest progress a game may keep on the server, as the JSON text it sends.
constexpr std::size_t kMaxUserDataBytes = 64 * 1024;
constexpr int kMaxUserDataDepth = 16;

// Deeper than any progress needs; checked before parsing, so no text nests without bound.
bool nestsWithin(const std::string& text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit) return false;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

// A refusal that tells the game its session is over (a game built before this field reads the
// message alone).
json loginAgain() {
    json e = failEnvelope(msg::kLoginAgain);
    e["session_ended"] = 1;
    return e;
}

json userJson(const UserRow& u, const std::optional<std::string>& progress) {
    json data = {{"user_id", u.userId},
                 {"username", u.username},
                 {"user_email", u.email},
                 {"account_type", u.accountType},
                 {"avatar_url", avatarForAnswer(u.avatarUrl)},
                 {"user_exp", u.userExp}};
    if (u.totalRuby) {
        // The game's progress as it sent it, with the rubies of the counters (an older game
        // saves the rubies alone).
        json progressData = progress ? json::parse(*progress, nullptr, false) : json::object();
        if (!progressData.is_object()) progressData = json::object();
        progressData["total_ruby"] = *u.totalRuby;
        data["user_data"] = std::move(progressData);
    } else {
        data["user_data"] = nullptr;  // the account never saved: the game asks no question
    }
    return data;
}

BoardLimits loadBoardLimits() {
    std::string error;
    auto limits = BoardLimits::load(error);
    if (!limits) throw std::runtime_error("board rules: " + error);
    return *limits;
}

// A password need not be UTF-8; other bytes are counted one by one instead of being refused. Three
// "é" take 6 bytes but count as 3, below the minimum of 5.
std::size_t charCount(const std::string& s) { return isValidUtf8(s) ? codePointCount(s) : s.size(); }

// Runs a request body; a failing database becomes the envelope's server error, never a crash.
template <typename F>
json guarded(const char* what, F&& f) {
    // Early returns inside f become the return value of guarded. What storage wrote before an
    // exception is not undone here.
    try {
        return f();
    } catch (const std::exception& e) {
        spdlog::error("{}: {}", what, e.what());
        return failEnvelope(msg::kServerError);
    }
}

// The same for a body that may hand its answer on: it returns none once it gave `answer` to a
// write (which then answers), else its answer, given here.
template <typename F>
void guardedLater(const char* what, const GameService::Answer& answer, F&& f) {
    std::optional<json> now;
    try {
        now = f();
    } catch (const std::exception& e) {
        spdlog::error("{}: {}", what, e.what());
        now = failEnvelope(msg::kServerError);
    }
    if (now) answer(std::move(*now));
}

// What a write hands on: the answer `build` makes of its result once committed, or the server
// error when the write failed.
template <typename T, typename Build>
Then<T> answerWhenStored(const char* what, GameService::Answer answer, Build build) {
    return [what, answer = std::move(answer), build = std::move(build)](T result, std::exception_ptr error) mutable {
        json out;
        try {
            if (error) std::rethrow_exception(error);
            out = build(std::move(result));
        } catch (const std::exception& e) {
            spdlog::error("{}: {}", what, e.what());
            out = failEnvelope(msg::kServerError);
        } catch (...) {
            out = failEnvelope(msg::kServerError);
        }
        answer(std::move(out));
    };
}

// Waits for an answer that may come on another thread.
template <typename Start>
json waitFor(Start&& start) {
    std::promise<json> answer;
    auto future = answer.get_future();
    start([&answer](json j) { answer.set_value(std::move(j)); });
    return future.get();
}

}  // namespace

json GameService::_userAnswer(const UserRow& user) {
    return userJson(user, user.totalRuby ? _storage.userProgress(user.uid) : std::nullopt);
}

GameService::GameService(Storage& storage, ServiceSettings settings)
    : _storage(storage),
      _settings(std::move(settings)),
      _boards(loadBoardLimits()),
      _attempts(storage.attemptLedger(LoginLimits{_settings.loginFailuresPerMinute,
                                                  _settings.loginFailuresPerAddress,
                                                  _settings.loginFailuresPerAccount, 15 * 60,
                                                  _settings.registrationsPerAddress})),
      _ranks(storage, _settings.minRankCups, _settings.topCount, _settings.rankRefresh),
      _hashSlots(std::max(1, _settings.hashConcurrency)) {
    SessionWatch watch;
    watch.ended = [this](const std::string& digest) {
        ++_sessionEnds;
        _forgetSession(digest);
    };
    watch.listening = [this](bool on) {
        ++_sessionEnds;
        _cacheSessions = on;
        if (!on) {
            std::lock_guard lock(_sessionMutex);
            _sessions.clear();
        }
    };
    // Shared storage: nothing is kept until the watch listens.
    if (_storage.watchEndedSessions(std::move(watch))) _cacheSessions = false;
}

GameService::~GameService() { _storage.watchEndedSessions({}); }

void GameService::_forgetSession(const std::string& digest) {
    std::lock_guard lock(_sessionMutex);
    _sessions.erase(digest);
}

int64_t GameService::now() const { return _nowMicros() / 1'000'000; }

int64_t GameService::_nowMicros() const {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count() +
           (_settings.clockOffsetSeconds + _testClockSeconds.load(std::memory_order_relaxed)) * 1'000'000;
}

json GameService::advanceTestClock(const Form& form) {
    if (!_settings.testClock) return failEnvelope(msg::kUnknownAddress);
    int64_t seconds = 0;
    if (!readInt64(field(form, "seconds"), seconds) || seconds < 0 || seconds > 366LL * 86400)
        return failEnvelope(msg::kInvalidData);
    const int64_t total = _testClockSeconds.fetch_add(seconds) + seconds;
    spdlog::info("test clock moved on by {} s ({} s in all)", seconds, total);
    return okEnvelope({{"now", now()}});
}

void GameService::_lapseOffers(int64_t uid) {
    if (!_settings.verifiedBattles) return;
    if (int n = _storage.lapseOffers(uid, now() - _settings.ticketSeconds, _nowMicros()); n > 0)
        spdlog::info("{} battle offer(s) lapsed unplayed", n);
}

// One generator a thread: requests on many threads draw without waiting on each other.
std::mt19937_64& GameService::_rng() {
    thread_local std::mt19937_64 rng(std::random_device{}());
    return rng;
}

int64_t GameService::_random(int64_t lo, int64_t hi) {
    return std::uniform_int_distribution<int64_t>(lo, hi)(_rng());
}

bool GameService::_enterHash() {
    const int limit = std::max(1, _settings.hashConcurrency) + std::max(0, _settings.hashQueue);
    if (_hashesWanted.fetch_add(1) >= limit) {
        _hashesWanted.fetch_sub(1);
        return false;
    }
    _hashSlots.acquire();
    return true;
}

void GameService::_leaveHash() {
    _hashSlots.release();
    _hashesWanted.fetch_sub(1);
}

std::optional<std::string> GameService::_hash(const std::string& password) {
    auto hash = crypto::hashPassword(password);
    return hash;
}

void GameService::checkHealth() {
    constexpr auto kProbeEvery = std::chrono::seconds(2);
    std::lock_guard lock(_healthMutex);
    const auto t = std::chrono::steady_clock::now();
    if (_healthCheckedAt == std::chrono::steady_clock::time_point{} || t - _healthCheckedAt >= kProbeEvery) {
        try {
            _storage.probe(_nowMicros());
            _healthProblem.clear();
        } catch (const std::exception& e) {
            _healthProblem = e.what();
            if (_healthProblem.empty()) _healthProblem = "storage failed";
            spdlog::error("health: {}", _healthProblem);
        }
        _healthCheckedAt = std::chrono::steady_clock::now();
    }
    if (!_healthProblem.empty()) throw StorageError(_healthProblem);
}

std::optional<int64_t> GameService::_authorize(const std::string& userId, const Caller& caller) {
    const std::string& token = caller.bearerToken;
    if (!isWellFormedUserId(userId) || token.empty() || token.size() > 128) return std::nullopt;
    const std::string digest = crypto::tokenDigest(token);
    const int64_t t = now();
    const auto checkedNow = std::chrono::steady_clock::now();
    std::optional<SessionRow> session;
    bool fresh = false;  // confirmed by storage (or renewed) now
    const uint64_t endsBefore = _sessionEnds.load();
    if (_cacheSessions) {
        std::shared_lock lock(_sessionMutex);
        auto it = _sessions.find(digest);
        if (it != _sessions.end() && it->second.userId == userId && it->second.expiresAt > t &&
            checkedNow - it->second.checkedAt < kSessionCacheTime) {
            session = SessionRow{it->second.uid, it->second.expiresAt};
        }
    }
    if (!session) {
        session = _storage.sessionFor(digest, userId, t);
        if (!session) return std::nullopt;
        fresh = true;
    }
    // Sliding expiry, written at most once a day per session.
    if (session->expiresAt < t + _settings.sessionSeconds - 86400) {
        session->expiresAt = t + _settings.sessionSeconds;
        _storage.extendSession(digest, session->expiresAt);
        fresh = true;
    }
    if (fresh && _cacheSessions) {
        std::lock_guard lock(_sessionMutex);
        if (_sessionEnds.load() == endsBefore) {
            if (_sessions.size() >= kSessionCacheSize) _sessions.clear();
            _sessions[digest] = CachedSession{session->uid, userId, session->expiresAt, checkedNow};
        }
    }
    return session->uid;
}

json GameService::_startSession(const UserRow& user) {
    const std::string token = crypto::newSessionToken();
    const int64_t t = now();
    for (const std::string& trimmed : _storage.addSession(crypto::tokenDigest(token), user.uid,
                                                          t + _settings.sessionSeconds, t,
                                                          _settings.sessionsPerUser, _nowMicros())) {
        _forgetSession(trimmed);
    }
    json data = _userAnswer(user);
    data["token"] = token;
    return okEnvelope(std::move(data));
}

json GameService::login(const std::string& gameId, const Form& form, const Caller& caller) {
    return guarded("login", [&]() -> json {
        if (std::find(_settings.gameIds.begin(), _settings.gameIds.end(), gameId) ==
            _settings.gameIds.end()) {
            return failEnvelope(msg::kUnknownGame);
        }
        const std::string* name = field(form, "username");
        const std::string* pass = field(form, "user_pass");
        if (!name || !pass || name->empty() || pass->empty() || name->size() > 4 * kMaxNameChars ||
            pass->size() > kMaxPasswordBytes || !isPlainText(*name)) {
            return failEnvelope(msg::kWrongLogin);
        }
        const std::string nameKey = userNameKey(*name);
        // An account kept under its name's older key (another took the new one) is found by it.
        std::optional<UserRow> user;
        if (const std::string legacy = legacyUserNameKey(*name); legacy != nameKey) {
            user = _storage.userByNameKey(legacy);
        }
        if (!user) user = _storage.userByNameKey(nameKey);
        // A device that holds a session of this account is its owner's: the account-wide limits
        // (see AttemptLedger) never keep it out.
        const bool ownersDevice = user && !caller.bearerToken.empty() && _authorize(user->userId, caller);
        // Counted before the hash, so that parallel guesses cannot slip past the limits.
        const int64_t attempt = _attempts->admitLogin(nameKey, caller.address, ownersDevice, _nowMicros());
        if (attempt == 0) return failEnvelope(msg::kTooManyAttempts);
        if (!_enterHash()) {
            _attempts->release(attempt, nameKey, caller.address);
            return failEnvelope(msg::kTooManyAttempts);
        }
        bool ok = false;
        std::optional<std::string> rehash;
        try {
            if (user) {
                ok = crypto::verifyPassword(user->passwordHash, *pass);
                if (ok && crypto::needsRehash(user->passwordHash)) rehash = _hash(*pass);
            } else {
                crypto::verifyAgainstDummy(*pass);
            }
        } catch (...) {
            _leaveHash();
            throw;
        }
        _leaveHash();
        if (!ok) return failEnvelope(msg::kWrongLogin);
        _attempts->succeeded(attempt, nameKey, caller.address);
        if (rehash) _storage.setPasswordHash(user->uid, *rehash);
        return _startSession(*user);
    });
}

json GameService::registerUser(const std::string& gameId, const Form& form, const Caller& caller) {
    return guarded("register", [&]() -> json {
        if (std::find(_settings.gameIds.begin(), _settings.gameIds.end(), gameId) ==
            _settings.gameIds.end()) {
            return failEnvelope(msg::kUnknownGame);
        }
        const std::string* name = field(form, "username");
        const std::string* pass = field(form, "user_pass");
        const std::string* email = field(form, "user_email");
        if (!name) return failEnvelope(msg::kNameTooShort);
        if (!isAcceptableUserName(*name)) return failEnvelope(msg::kNameInvalid);
        if (codePointCount(*name) < kMinChars) return failEnvelope(msg::kNameTooShort);
        if (codePointCount(*name) > kMaxNameChars) return failEnvelope(msg::kNameTooLong);
        if (!pass || charCount(*pass) < kMinChars) return failEnvelope(msg::kPasswordTooShort);
        if (pass->size() > kMaxPasswordBytes) return failEnvelope(msg::kPasswordTooLong);
        if (!email || !isValidEmail(*email)) return failEnvelope(msg::kInvalidEmail);

        const std::string nameKey = userNameKey(*name);
        // Cheap refusal before the costly hash; createUser checks again.
        if (_storage.userByNameKey(nameKey)) return failEnvelope(msg::kNameTaken);

        NewUser u;
        u.username = *name;
        u.nameKey = nameKey;
        u.email = *email;
        const std::string* type = field(form, "account_type");
        u.accountType = (type && isSimpleToken(*type, 8)) ? *type : "0";
        const std::string* platform = field(form, "platform");
        u.platform = (platform && (*platform == "ios" || *platform == "android")) ? *platform : "other";
        u.createdAt = now();
        // Every attempt that would cost a hash counts, so parallel requests cannot slip past.
        if (!_attempts->admitRegistration(caller.address, _nowMicros())) return failEnvelope(msg::kTooManyAttempts);
        if (!_enterHash()) return failEnvelope(msg::kTooManyAttempts);
        auto hash = _hash(*pass);
        _leaveHash();
        if (!hash) return failEnvelope(msg::kServerError);
        u.passwordHash = *hash;

        // The game makes its own id; it is kept when well formed and free.
        const std::string* wanted = field(form, "user_id");
        u.userId = (wanted && isWellFormedUserId(*wanted)) ? *wanted : "u" + crypto::randomAlnum(20);
        for (int attempt = 0;; ++attempt) {
            CreateUserResult r = _storage.createUser(u);
            if (r.status == CreateUserStatus::NameTaken) return failEnvelope(msg::kNameTaken);
            if (r.status == CreateUserStatus::Created) {
                auto user = _storage.userById(u.userId);
                if (!user) return failEnvelope(msg::kServerError);
                spdlog::info("registered user {}", u.userId);
                return _startSession(*user);
            }
            if (attempt >= 3) return failEnvelope(msg::kServerError);
            u.userId = "u" + crypto::randomAlnum(20);
        }
    });
}

json GameService::saveData(const std::string& userId, const Form& form, const Caller& caller) {
    return waitFor([&](Answer a) { saveData(userId, form, caller, std::move(a)); });
}

void GameService::saveData(const std::string& userId, const Form& form, const Caller& caller, Answer answer) {
    guardedLater("savedata", answer, [&]() -> std::optional<json> {
        auto uid = _authorize(userId, caller);
        if (!uid) return loginAgain();
        const std::string* rubyText = field(form, "total_ruby");
        const std::string* expText = field(form, "user_exp");
        int32_t ruby = 0;
        int32_t exp = 0;
        if (!readInt32(rubyText, ruby) || !readInt32(expText, exp) || ruby < 0) {
            return failEnvelope(msg::kInvalidData);
        }
        std::optional<std::string> avatar;
        if (const std::string* a = field(form, "avatar_url")) {
            // Only the game's own built-in avatars: the value goes to every opponent and viewer
            // of the rankings, and an address there would be loaded by all of them.
            if (!isBuiltInAvatar(*a)) return failEnvelope(msg::kInvalidData);
            avatar = *a;
        }
        std::optional<std::string> progress;
        if (const std::string* d = field(form, "user_data")) {
            if (d->size() > kMaxUserDataBytes) return failEnvelope(msg::kUserDataTooLarge);
            if (!nestsWithin(*d, kMaxUserDataDepth)) return failEnvelope(msg::kInvalidData);
            json parsed = json::parse(*d, nullptr, false);
            if (!parsed.is_object()) return failEnvelope(msg::kInvalidData);
            progress = dumpJson(parsed);
        }
        _storage.saveUserDataThen(*uid, ruby, exp, avatar, progress,
                                  answerWhenStored<bool>("savedata", answer, [](bool) { return okEnvelope(); }));
        return std::nullopt;
    });
}

json GameService::getUserData(const std::string& userId, const Form&, const Caller& caller) {
    return guarded("getuserdata", [&]() -> json {
        if (!_authorize(userId, caller)) return loginAgain();
        auto user = _storage.userById(userId);
        if (!user) return loginAgain();
        return okEnvelope(_userAnswer(*user));
    });
}

json GameService::getRecord(const std::string& userId, const std::string& boardCount, const Form& form,
                            const Caller& caller) {
    return waitFor([&](Answer a) { getRecord(userId, boardCount, form, caller, std::move(a)); });
}

void GameService::getRecord(const std::string& userId, const std::string& boardCount, const Form&,
                            const Caller& caller, Answer answer) {
    guardedLater("getrecord", answer, [&]() -> std::optional<json> {
        auto uid = _authorize(userId, caller);
        if (!uid) return loginAgain();
        auto count = parseInt32(boardCount);
        if (!count || *count < 1 || *count > _settings.maxBoard) return failEnvelope(msg::kInvalidBoard);
        auto me = _storage.userById(userId);
        if (!me) return loginAgain();

        _lapseOffers(*uid);

        std::vector<int32_t> boards(static_cast<std::size_t>(*count));
        std::iota(boards.begin(), boards.end(), 1);
        std::shuffle(boards.begin(), boards.end(), _rng());
        // Similar experience first, with some spread so that a player meets different opponents.
        const int64_t spread = std::max<int64_t>(20, std::abs(static_cast<int64_t>(me->userExp)) / 10);
        const int64_t target =
            std::clamp<int64_t>(me->userExp + _random(-spread, spread), INT32_MIN, INT32_MAX);
        for (int32_t board : boards) {
            auto rec = _pickOpponent(board, *uid, target, spread);
            if (!rec) continue;
            const int64_t t = now();
            // A record dealt from a seed is met on its own deal; one without gets a fresh deal.
            const int64_t seed =
                rec->dealSeed ? *rec->dealSeed : static_cast<int64_t>(_rng()() & kDealSeedMask);
            // Made here: only the offer's number is left for after its commit.
            json found = okEnvelope({{"record_id", std::to_string(rec->recordId)},
                                     {"replay_data", std::move(rec->replay)},
                                     {"user_id", rec->userId},
                                     {"chall_index", std::to_string(rec->board)},
                                     {"username", rec->username},
                                     {"avatar_url", avatarForAnswer(rec->avatarUrl)},
                                     {"user_exp", rec->userExp},
                                     {"deal_seed", std::to_string(seed)},
                                     {"offer_id", ""}});
            _storage.issueOfferThen(*uid, rec->recordId, rec->ownerUid, rec->board, seed, t,
                                    answerWhenStored<int64_t>("getrecord", answer,
                                                              [found = std::move(found)](int64_t offerId) mutable {
                                                                  found["data"]["offer_id"] = std::to_string(offerId);
                                                                  return std::move(found);
                                                              }));
            return std::nullopt;
        }
        return failEnvelope(msg::kNoOpponent);
    });
}

std::optional<OpponentRecord> GameService::_pickOpponent(int32_t board, int64_t uid, int64_t target,
                                                        int64_t spread) {
    // Owners first, then one of the owner's records: one account's many records cannot crowd out
    // everyone else. The window widens until it holds a few owners (or the whole range).
    // A random one of the nearest few owners, looked for no farther than some thousands of
    // experience points away (about what the seeding bots span).
    constexpr std::size_t kNearestOwners = 8;
    constexpr int kRecentOpponents = 4;
    constexpr int kMostOwners = 64;
    const int64_t widest = std::max<int64_t>(5000, spread);
    // The window starts narrow and doubles: the query reads every record in it, and where many
    // play, a few points of experience hold enough owners already.
    std::vector<OpponentOwner> owners;
    for (int64_t window = std::max<int64_t>(4, spread / 16);; window = std::min(window * 2, widest)) {
        const auto lo = static_cast<int32_t>(std::clamp<int64_t>(target - window, INT32_MIN, INT32_MAX));
        const auto hi = static_cast<int32_t>(std::clamp<int64_t>(target + window, INT32_MIN, INT32_MAX));
        owners = _storage.opponentOwners(board, uid, lo, hi, kMostOwners);
        if (owners.size() >= kNearestOwners || window >= widest) break;
    }
    // Not the owners of the last few offers, while others are near: a player meets many.
    const std::vector<int64_t> recent = _storage.recentOpponents(uid, kRecentOpponents);
    std::vector<OpponentOwner> fresh;
    for (const OpponentOwner& o : owners)
        if (std::find(recent.begin(), recent.end(), o.uid) == recent.end()) fresh.push_back(o);
    if (!fresh.empty()) owners = std::move(fresh);
    auto distance = [&](const OpponentOwner& o) { return std::abs(int64_t{o.ownerExp} - target); };
    std::sort(owners.begin(), owners.end(),
              [&](const auto& a, const auto& b) { return distance(a) < distance(b); });
    if (owners.size() > kNearestOwners) owners.resize(kNearestOwners);
    auto servable = [&](int64_t recordId) -> std::optional<OpponentRecord> {
        auto rec = _storage.opponentRecord(recordId);
        if (!rec) return std::nullopt;
        // Stored before today's checks: a record nobody could have played is never served.
        const BoardLimit* limit = _boards.of(rec->board);
        const std::string wrong = limit ? implausibility(*limit, rec->replay) : "no such board";
        if (!wrong.empty()) {
            spdlog::warn("getrecord: record {} hidden from matching: {}", rec->recordId, wrong);
            _storage.hideRecord(rec->recordId);
            return std::nullopt;
        }
        return rec;
    };
    for (int tries = 0; !owners.empty() && tries < 16; ++tries) {
        const auto i = static_cast<std::size_t>(_random(0, static_cast<int64_t>(owners.size()) - 1));
        auto id = _storage.ownerRecord(board, owners[i].uid, _random(0, kShuffleRange - 1));
        if (!id) {
            owners.erase(owners.begin() + static_cast<long>(i));
            continue;
        }
        if (auto rec = servable(*id)) return rec;  // else the owner may have other records
    }
    if (!owners.empty()) return std::nullopt;
    // Nobody that near: the nearest records there are, however far.
    for (const OpponentCandidate& c :
         _storage.opponentCandidates(board, uid, static_cast<int32_t>(target), _random(0, kShuffleRange - 1), 4)) {
        if (auto rec = servable(c.recordId)) return rec;
    }
    return std::nullopt;
}

std::string GameService::getWeeklyCups(const std::string& cups, const std::string& userId, const Form&,
                                       const Caller& caller) {
    std::string text;
    json failure = guarded("getweeklycups", [&]() -> json {
        auto uid = _authorize(userId, caller);
        if (!uid) return loginAgain();
        // The game sends its own count; the server's own is the one that counts.
        if (!parseInt64(cups)) return failEnvelope(msg::kInvalidData);
        _lapseOffers(*uid);
        const int64_t week = weekIndexAt(now());
        const Standing mine = _storage.standing(week, *uid);
        auto snap = _ranks.get(week);
        // The busiest answer: the list is serialised once per ranking, only "me" for each request.
        text = fmt::format(
            R"({{"data":{{"me":{{"min_top_cups":{},"rank":{},"weekly_cups":{}}},"rows":{},"weekly_cups_id":"{}"}},)"
            R"("errorcode":1,"message":""}})",
            RankCache::minTopCups(*snap, _settings.topCount, _settings.minRankCups),
            RankCache::rankOf(*snap, mine, _settings.minRankCups), mine.cups, snap->topJson,
            weekIdText(week));
        return nullptr;
    });
    if (failure.is_null()) return text;
    // The game reads these two without looking at the error code.
    failure["data"] = {{"me", {{"rank", 0}, {"weekly_cups", 0}}}, {"rows", json::array()}};
    return dumpJson(failure);
}

void GameService::_finalizeFinishedWeeks(int64_t currentWeek) {
    auto weeks = _storage.weeksToFinalize(currentWeek);
    // Offers of the weeks to sum up that lapsed meanwhile count before the ranking is fixed.
    if (!weeks.empty()) _lapseOffers(0);
    for (int64_t week : weeks) {
        if (_storage.finalizeWeek(week, _settings.minRankCups, _settings.rewards, _settings.topCount,
                                  now())) {
            spdlog::info("summed up week {}", weekIdText(week));
        }
    }
}

json GameService::getWeeklyBattleResult(const std::string& userId, const std::string& weekId, const Form&,
                                        const Caller& caller) {
    return guarded("getweekly_battle_result", [&]() -> json {
        auto uid = _authorize(userId, caller);
        if (!uid) return loginAgain();
        if (!isSimpleToken(weekId, 32)) return failEnvelope(msg::kInvalidData);
        _lapseOffers(*uid);
        const int64_t current = weekIndexAt(now());
        _finalizeFinishedWeeks(current);
        const int64_t last = current - 1;

        json data = json::object();
        // Only awards not delivered before: each one reaches the player once. No key at all when
        // there is none, so the game opens no empty award panel.
        auto awards = _storage.takeAwards(*uid);
        if (!awards.empty()) {
            json rewards = json::array();
            for (const Award& a : awards) {
                rewards.push_back({{"reward_rubies", a.rubies},
                                   {"reward_rank", a.rank},
                                   {"weekly_cups_id", weekIdText(a.week)}});
            }
            data["rewards"] = std::move(rewards);
        }
        data["weekly_cups_id"] = weekIdText(last);
        json legends = json::array();
        for (const LegendRow& l : _storage.legends(_settings.legendCount)) {
            legends.push_back({{"avatar_url", avatarForAnswer(l.avatarUrl)},
                               {"username", l.username},
                               {"weekly_cups", l.cups},
                               {"user_id", l.userId},
                               {"weekly_cups_id", weekIdText(l.week)}});
        }
        data["legends"] = std::move(legends);
        json ranks = json::array();
        for (const RankRow& r : _storage.weekResults(last)) ranks.push_back(RankCache::rowJson(r));
        data["weekly_ranks"] = std::move(ranks);
        return okEnvelope(std::move(data));
    });
}

json GameService::saveRecord(const std::string& userId, const Form& form, const Caller& caller) {
    return waitFor([&](Answer a) { saveRecord(userId, form, caller, std::move(a)); });
}

void GameService::saveRecord(const std::string& userId, const Form& form, const Caller& caller, Answer answer) {
    guardedLater("saverecord", answer, [&]() -> std::optional<json> {
        auto uid = _authorize(userId, caller);
        if (!uid) return loginAgain();
        const std::string* replay = field(form, "replay_data");
        const std::string* boardText = field(form, "chall_index");
        auto summary = replay ? parseReplay(*replay) : std::nullopt;
        if (!summary) return failEnvelope(msg::kInvalidRecord);
        int32_t board = 0;
        if (!readInt32(boardText, board) || board < 1 || board > _settings.maxBoard) {
            return failEnvelope(msg::kInvalidBoard);
        }
        const BoardLimit* limit = _boards.of(board);
        if (!limit) return failEnvelope(msg::kInvalidBoard);
        if (std::string wrong = implausibility(*limit, *replay); !wrong.empty()) {
            spdlog::info("saverecord {} board {}: refused, {}", userId, board, wrong);
            return failEnvelope(msg::kInvalidRecord);
        }

        NewRecord rec;
        rec.uid = *uid;
        rec.board = board;
        rec.score = summary->score;
        rec.replay = *replay;
        const std::string* result = field(form, "battle_result");
        const std::string* cupsText = field(form, "battle_cups");
        const std::string* opponent = field(form, "battle_opponent_record_id");
        const std::string* offerText = field(form, "battle_offer_id");
        const std::string* moves = field(form, "replay_moves");
        if (result || cupsText || opponent) {
            int32_t sentCups = 0;
            int64_t opponentId = 0;
            int64_t offerId = 0;
            if (!result || (*result != "win" && *result != "lose") || !readInt32(cupsText, sentCups) ||
                std::abs(sentCups) > _settings.maxBattleCups || !readInt64(opponent, opponentId) ||
                opponentId < 1 || (offerText && (!readInt64(offerText, offerId) || offerId < 1))) {
                return failEnvelope(msg::kInvalidRecord);
            }
            // The battle belongs to the account in the path and nobody else.
            if (const std::string* bu = field(form, "battle_user_id"); bu && *bu != userId) {
                return failEnvelope(msg::kInvalidRecord);
            }
            auto opp = _storage.opponentRecord(opponentId);
            if (!opp || opp->board != board) return failEnvelope(msg::kUnknownBattle);
            _lapseOffers(*uid);
            const int64_t ticketsFrom = now() - _settings.ticketSeconds;
            std::optional<BattleOffer> offer =
                offerId != 0 ? _storage.offer(offerId) : _storage.openOffer(*uid, opponentId, board, ticketsFrom);
            if (offer && (offer->uid != *uid || offer->recordId != opponentId || offer->board != board)) {
                return failEnvelope(msg::kUnknownBattle);
            }
            BattleUpload battle;
            if (_settings.verifiedBattles) {
                if (!moves) {
                    spdlog::info("saverecord {} board {}: refused, a battle without its moves", userId, board);
                    return failEnvelope(msg::kInvalidRecord);
                }
                if (!offer || offer->state == kOfferLapsed) return failEnvelope(msg::kUnknownBattle);
                if (std::string wrong = moveMismatch(limit->deal, static_cast<uint64_t>(offer->seed), *replay, *moves);
                    !wrong.empty()) {
                    spdlog::info("saverecord {} board {}: refused, {}", userId, board, wrong);
                    return failEnvelope(msg::kInvalidRecord);
                }
                // The countdown, then the play up to its end mark: no battle that earns cups is over
                // sooner (a loss or a tie uploaded early costs only its player).
                const int64_t played = _settings.battleCountdownSeconds + summary->endTenths / 10;
                if (_settings.battlePacing) {
                    const bool earns = decideBattle(summary->score, summary->endTenths, opp->replay).cups > 0;
                    if (earns && now() < offer->issuedAt + played - _settings.battlePaceSlackSeconds) {
                        spdlog::info("saverecord {} board {}: refused, a battle of {} s uploaded {} s after its offer",
                                     userId, board, played, now() - offer->issuedAt);
                        return failEnvelope(msg::kInvalidRecord);
                    }
                    battle.checkOverlap = true;
                    battle.spanFrom = offer->issuedAt;
                    battle.spanTo = offer->issuedAt + played;
                }
                rec.dealSeed = offer->seed;
            }
            if (offer) battle.offerId = offer->id;
            // Decided here, by the game's own rule, whatever the game sent.
            BattleVerdict verdict = decideBattle(summary->score, summary->endTenths, opp->replay);
            battle.result = std::move(verdict.result);
            battle.cups = verdict.cups;
            battle.opponentRecordId = opponentId;
            battle.ticketsIssuedFrom = ticketsFrom;
            // The game adds cups of uploads that failed earlier; those are not counted again.
            if (sentCups != battle.cups || *result != battle.result) {
                spdlog::info("saverecord {}: the game sent {} {}, the server counts {} {}", userId, *result,
                             sentCups, battle.result, battle.cups);
            }
            rec.battle = std::move(battle);
        }
        // 64 bits tell one owner's uploads apart; an integer key keeps the unique index small.
        // A battle of an offer is that offer's: two battles alike on two offers are two battles.
        // (Only when the game named it: one that names none retries by sending the same again.)
        const int64_t offerKey = rec.battle && offerText ? rec.battle->offerId : 0;
        rec.digest = crypto::digest64(
            fmt::format("{}\n{}\n{}\n{}\n{}{}", rec.board, rec.replay, rec.battle ? rec.battle->result : "",
                        rec.battle ? rec.battle->cups : 0, rec.battle ? rec.battle->opponentRecordId : 0,
                        offerKey != 0 ? fmt::format("\n{}", offerKey) : std::string()));
        const bool battle = rec.battle.has_value();
        _storage.saveRecordThen(rec, _nowMicros(),
                                answerWhenStored<SavedRecord>("saverecord", answer, [battle](const SavedRecord& saved) {
                                    if (saved.noTicket) return failEnvelope(msg::kUnknownBattle);
                                    if (saved.overlaps) return failEnvelope(msg::kBattlesOverlap);
                                    json data = {{"record_id", std::to_string(saved.recordId)}};
                                    if (battle) {
                                        data["weekly_cups"] = saved.weeklyCups;
                                        data["lifetime_cups"] = saved.lifetimeCups;
                                        data["weekly_cups_id"] = weekIdText(saved.week);
                                    }
                                    return okEnvelope(std::move(data));
                                }));
        return std::nullopt;
    });
}

json GameService::logout(const std::string& userId, const Form&, const Caller& caller) {
    return guarded("logout", [&]() -> json {
        auto uid = _authorize(userId, caller);
        if (!uid) return loginAgain();
        const std::string digest = crypto::tokenDigest(caller.bearerToken);
        _storage.endSession(digest, *uid);
        _forgetSession(digest);
        return okEnvelope();
    });
}

}  // namespace tw::server
