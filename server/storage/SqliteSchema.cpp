#include "storage/SqliteSchema.h"

namespace tw::server {

const std::vector<const char*>& sqliteMigrations() {
    static const std::vector<const char*> steps = {
        R"sql(
CREATE TABLE users(
    uid INTEGER PRIMARY KEY,
    user_id TEXT NOT NULL UNIQUE,
    username TEXT NOT NULL,
    name_key TEXT NOT NULL UNIQUE,
    email TEXT NOT NULL,
    password_hash TEXT NOT NULL,
    account_type TEXT NOT NULL,
    platform TEXT NOT NULL,
    avatar_url TEXT NOT NULL DEFAULT '0',
    user_exp INTEGER NOT NULL DEFAULT 0,
    total_ruby INTEGER,
    lifetime_cups INTEGER NOT NULL DEFAULT 0,
    is_bot INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL
);
CREATE TABLE sessions(
    token_digest TEXT PRIMARY KEY,
    uid INTEGER NOT NULL REFERENCES users(uid),
    expires_at INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX sessions_by_user ON sessions(uid, expires_at);
CREATE TABLE records(
    id INTEGER PRIMARY KEY,
    uid INTEGER NOT NULL REFERENCES users(uid),
    board INTEGER NOT NULL,
    score INTEGER NOT NULL,
    owner_exp INTEGER NOT NULL,
    shuffle INTEGER NOT NULL,
    replay TEXT NOT NULL,
    digest INTEGER NOT NULL,
    created_at INTEGER NOT NULL,
    battle_result TEXT,
    battle_cups INTEGER,
    opponent_record_id INTEGER,
    week INTEGER,
    UNIQUE(uid, digest)
);
CREATE INDEX records_for_matching ON records(board, owner_exp, shuffle) WHERE score > 0;
CREATE TABLE weeks(
    week INTEGER PRIMARY KEY,
    finalized INTEGER NOT NULL DEFAULT 0,
    finalized_at INTEGER
);
CREATE TABLE weekly_cups(
    week INTEGER NOT NULL,
    uid INTEGER NOT NULL REFERENCES users(uid),
    cups INTEGER NOT NULL,
    reached_at INTEGER NOT NULL,
    PRIMARY KEY(week, uid)
) WITHOUT ROWID;
CREATE TABLE week_results(
    week INTEGER NOT NULL,
    rank INTEGER NOT NULL,
    uid INTEGER NOT NULL REFERENCES users(uid),
    cups INTEGER NOT NULL,
    PRIMARY KEY(week, rank)
) WITHOUT ROWID;
CREATE TABLE awards(
    week INTEGER NOT NULL,
    uid INTEGER NOT NULL REFERENCES users(uid),
    rank INTEGER NOT NULL,
    rubies INTEGER NOT NULL,
    delivered INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY(week, uid)
) WITHOUT ROWID;
CREATE INDEX awards_pending ON awards(uid) WHERE delivered = 0;
)sql",
        R"sql(
CREATE TABLE battle_tickets(
    uid INTEGER NOT NULL,
    record_id INTEGER NOT NULL,
    board INTEGER NOT NULL,
    issued_at INTEGER NOT NULL,
    PRIMARY KEY(uid, record_id)
) WITHOUT ROWID;
ALTER TABLE records ADD COLUMN hidden INTEGER NOT NULL DEFAULT 0;
DROP INDEX records_for_matching;
CREATE INDEX records_for_matching ON records(board, owner_exp, shuffle) WHERE score > 0 AND hidden = 0;
ALTER TABLE sessions ADD COLUMN created_at INTEGER NOT NULL DEFAULT 0;
CREATE TABLE health_probe(id INTEGER PRIMARY KEY, at INTEGER NOT NULL);
)sql",
        // Only battles need to be found again by their digest (a retried upload must not count
        // twice); a challenge record uploaded twice is merely kept twice. The uniqueness index of
        // every record cost as many log pages as the record itself.
        R"sql(
CREATE TABLE records_new(
    id INTEGER PRIMARY KEY,
    uid INTEGER NOT NULL REFERENCES users(uid),
    board INTEGER NOT NULL,
    score INTEGER NOT NULL,
    owner_exp INTEGER NOT NULL,
    shuffle INTEGER NOT NULL,
    replay TEXT NOT NULL,
    digest INTEGER NOT NULL,
    created_at INTEGER NOT NULL,
    battle_result TEXT,
    battle_cups INTEGER,
    opponent_record_id INTEGER,
    week INTEGER,
    hidden INTEGER NOT NULL DEFAULT 0
);
INSERT INTO records_new SELECT id, uid, board, score, owner_exp, shuffle, replay, digest, created_at,
    battle_result, battle_cups, opponent_record_id, week, hidden FROM records;
DROP TABLE records;
ALTER TABLE records_new RENAME TO records;
CREATE INDEX records_for_matching ON records(board, owner_exp, shuffle) WHERE score > 0 AND hidden = 0;
CREATE UNIQUE INDEX battles_by_digest ON records(uid, digest) WHERE battle_result IS NOT NULL;
)sql",
        // The numbers that change with play (saved progress, battles) in a narrow table of their
        // own: an update rewrites a page of some 200 players' counters instead of a page of a
        // dozen accounts with their names, e-mails and password hashes.
        R"sql(
CREATE TABLE counters(
    uid INTEGER PRIMARY KEY,
    user_exp INTEGER NOT NULL DEFAULT 0,
    total_ruby INTEGER,
    lifetime_cups INTEGER NOT NULL DEFAULT 0
);
INSERT INTO counters(uid, user_exp, total_ruby, lifetime_cups)
    SELECT uid, user_exp, total_ruby, lifetime_cups FROM users;
ALTER TABLE users DROP COLUMN user_exp;
ALTER TABLE users DROP COLUMN total_ruby;
ALTER TABLE users DROP COLUMN lifetime_cups;
)sql",
        // Matching reads the owner from the index too: a candidate costs no visit to its record's
        // row (a page of replays, read again after every commit).
        R"sql(
DROP INDEX records_for_matching;
CREATE INDEX records_for_matching ON records(board, owner_exp, shuffle, uid, score, hidden)
    WHERE score > 0 AND hidden = 0;
)sql",
        // The game's whole progress, kept as it sends it, in a table of its own: a save of the
        // counters does not rewrite kilobytes of it.
        R"sql(
CREATE TABLE progress(
    uid INTEGER PRIMARY KEY,
    user_data TEXT NOT NULL
);
)sql",
        // Battles dealt from a seed and proven by their moves: each getrecord answer is an offer
        // of its own (with the seed of its deal), played once or lapsed as a loss; a battle keeps
        // its offer and the span of time it took. Tickets of the old kind become offers that
        // cost nothing when they lapse.
        R"sql(
CREATE TABLE battle_offers(
    id INTEGER PRIMARY KEY,
    uid INTEGER NOT NULL,
    record_id INTEGER NOT NULL,
    board INTEGER NOT NULL,
    seed INTEGER NOT NULL,
    issued_at INTEGER NOT NULL,
    state INTEGER NOT NULL DEFAULT 0,
    forfeit INTEGER NOT NULL DEFAULT -2
);
CREATE INDEX offers_open_of_user ON battle_offers(uid, issued_at) WHERE state = 0;
CREATE INDEX offers_open ON battle_offers(issued_at) WHERE state = 0;
INSERT INTO battle_offers(uid, record_id, board, seed, issued_at, forfeit)
    SELECT uid, record_id, board, abs(random() % 9007199254740992), issued_at, 0 FROM battle_tickets;
DROP TABLE battle_tickets;
ALTER TABLE records ADD COLUMN deal_seed INTEGER;
ALTER TABLE records ADD COLUMN offer_id INTEGER;
ALTER TABLE records ADD COLUMN span_from INTEGER;
ALTER TABLE records ADD COLUMN span_to INTEGER;
CREATE UNIQUE INDEX battles_by_offer ON records(offer_id) WHERE offer_id IS NOT NULL;
CREATE INDEX battle_spans ON records(uid, span_to) WHERE span_to IS NOT NULL;
CREATE INDEX records_by_owner ON records(board, uid, shuffle) WHERE score > 0 AND hidden = 0;
)sql",
        // Matching reads the owners of a player's last offers from an index; offers played or
        // lapsed days ago are dropped; the lapse of everyone's offers (once a week) needs no index.
        R"sql(
ALTER TABLE battle_offers ADD COLUMN owner_uid INTEGER;
CREATE INDEX offers_of_user ON battle_offers(uid, id, owner_uid);
CREATE INDEX offers_done_of_user ON battle_offers(uid, issued_at) WHERE state <> 0;
DROP INDEX offers_open;
)sql",
    };
    return steps;
}

}  // namespace tw::server
