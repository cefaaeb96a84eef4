/*
 * Holds the SQL of the PostgreSQL storage as two lists: scripts that build the schema step by
 * step, and named statements with numbered parameters. Nothing is run here; each function hands
 * out a list that is built on its first call. The statements use the tables as the last script
 * leaves them, for instance battle_offers with its owner_uid, so they need the whole list of
 * scripts applied first. The two lists also depend on each other in detail: the conflict clause of
 * insert_record needs the partial unique index battles_by_digest, and changing the condition of
 * one means changing the other.
 */
#include "storage/PostgresSchema.h"

namespace tw::server {

// The order of the scripts is part of their meaning, since later ones alter or drop what earlier
// ones made: battle_tickets is created by the second, copied into battle_offers and dropped by the
// sixth. A change to the schema therefore belongs in a new script at the end; a database that has
// already run a script would not get an edit made to it. The third script drops
// records_uid_digest_key, the name PostgreSQL itself gives to the UNIQUE(uid, digest) of the
// first, so the table and column names there must stay. It creates the new unique index before
// that, so battles keep a unique digest throughout.
const std::vector<const char*>& postgresMigrations() {
    // Columns added later must make sense for rows that already exist. Older records get hidden =
    // FALSE and stay in matching. Older sessions get created_at 0, so among sessions with the same
    // expiry trim_sessions ranks them last and drops them first. Each ticket becomes an offer with
    // a random seed from 0 to 9007199254740991 and forfeit 0, where offers inserted by the
    // statements below take the default of -2. owner_uid has no default, so offers from before it
    // hold NULL, and recent_opponents then looks the owner up through the record; without that
    // fallback it would return NULL for them.
    static const std::vector<const char*> steps = {
        R"sql(
CREATE TABLE users(
    uid BIGSERIAL PRIMARY KEY,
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
    lifetime_cups BIGINT NOT NULL DEFAULT 0,
    is_bot BOOLEAN NOT NULL DEFAULT FALSE,
    created_at BIGINT NOT NULL
);
CREATE TABLE sessions(
    token_digest TEXT PRIMARY KEY,
    uid BIGINT NOT NULL REFERENCES users(uid),
    expires_at BIGINT NOT NULL
);
CREATE INDEX sessions_by_user ON sessions(uid, expires_at);
CREATE TABLE records(
    id BIGSERIAL PRIMARY KEY,
    uid BIGINT NOT NULL REFERENCES users(uid),
    board INTEGER NOT NULL,
    score INTEGER NOT NULL,
    owner_exp INTEGER NOT NULL,
    shuffle BIGINT NOT NULL,
    replay TEXT NOT NULL,
    digest BIGINT NOT NULL,
    created_at BIGINT NOT NULL,
    battle_result TEXT,
    battle_cups INTEGER,
    opponent_record_id BIGINT,
    week BIGINT,
    UNIQUE(uid, digest)
);
CREATE INDEX records_for_matching ON records(board, owner_exp, shuffle) WHERE score > 0;
CREATE TABLE weeks(
    week BIGINT PRIMARY KEY,
    finalized BOOLEAN NOT NULL DEFAULT FALSE,
    finalized_at BIGINT
);
CREATE TABLE weekly_cups(
    week BIGINT NOT NULL,
    uid BIGINT NOT NULL REFERENCES users(uid),
    cups BIGINT NOT NULL,
    reached_at BIGINT NOT NULL,
    PRIMARY KEY(week, uid)
);
CREATE TABLE week_results(
    week BIGINT NOT NULL,
    rank INTEGER NOT NULL,
    uid BIGINT NOT NULL REFERENCES users(uid),
    cups BIGINT NOT NULL,
    PRIMARY KEY(week, rank)
);
CREATE TABLE awards(
    week BIGINT NOT NULL,
    uid BIGINT NOT NULL REFERENCES users(uid),
    rank INTEGER NOT NULL,
    rubies INTEGER NOT NULL,
    delivered BOOLEAN NOT NULL DEFAULT FALSE,
    PRIMARY KEY(week, uid)
);
CREATE INDEX awards_pending ON awards(uid) WHERE NOT delivered;
)sql",
        R"sql(
CREATE TABLE battle_tickets(
    uid BIGINT NOT NULL,
    record_id BIGINT NOT NULL,
    board INTEGER NOT NULL,
    issued_at BIGINT NOT NULL,
    PRIMARY KEY(uid, record_id)
);
ALTER TABLE records ADD COLUMN hidden BOOLEAN NOT NULL DEFAULT FALSE;
DROP INDEX records_for_matching;
CREATE INDEX records_for_matching ON records(board, owner_exp, shuffle) WHERE score > 0 AND NOT hidden;
ALTER TABLE sessions ADD COLUMN created_at BIGINT NOT NULL DEFAULT 0;
CREATE TABLE health_probe(id INTEGER PRIMARY KEY, at BIGINT NOT NULL);
)sql",
        // Only battles are found again by their digest; see the SQLite schema.
        R"sql(
CREATE UNIQUE INDEX battles_by_digest ON records(uid, digest) WHERE battle_result IS NOT NULL;
ALTER TABLE records DROP CONSTRAINT records_uid_digest_key;
)sql",
        // The game's whole progress, kept as it sends it; see the SQLite schema.
        R"sql(
CREATE TABLE progress(
    uid BIGINT PRIMARY KEY REFERENCES users(uid),
    user_data TEXT NOT NULL
);
)sql",
        // Password attempts and registrations, counted where every process sees them. Unlogged:
        // counts lost in a crash of the database only let a few more guesses through.
        R"sql(
CREATE UNLOGGED TABLE login_attempts(
    id BIGSERIAL PRIMARY KEY,
    name_key TEXT NOT NULL,
    address TEXT NOT NULL,
    at BIGINT NOT NULL,
    counts_for_account BOOLEAN NOT NULL DEFAULT TRUE,  -- false once the account logged in since
    counts_for_pair BOOLEAN NOT NULL DEFAULT TRUE      -- false once it logged in from this address
);
CREATE INDEX login_attempts_by_name ON login_attempts(name_key, at);
CREATE INDEX login_attempts_by_address ON login_attempts(address, at);
CREATE INDEX login_attempts_by_time ON login_attempts(at);
CREATE UNLOGGED TABLE registration_attempts(address TEXT NOT NULL, at BIGINT NOT NULL);
CREATE INDEX registration_attempts_by_address ON registration_attempts(address, at);
)sql",
        // Offers, seeds, moves and spans; see the SQLite schema.
        R"sql(
CREATE TABLE battle_offers(
    id BIGSERIAL PRIMARY KEY,
    uid BIGINT NOT NULL,
    record_id BIGINT NOT NULL,
    board INTEGER NOT NULL,
    seed BIGINT NOT NULL,
    issued_at BIGINT NOT NULL,
    state INTEGER NOT NULL DEFAULT 0,
    forfeit INTEGER NOT NULL DEFAULT -2
);
CREATE INDEX offers_open_of_user ON battle_offers(uid, issued_at) WHERE state = 0;
CREATE INDEX offers_open ON battle_offers(issued_at) WHERE state = 0;
INSERT INTO battle_offers(uid, record_id, board, seed, issued_at, forfeit)
    SELECT uid, record_id, board, floor(random() * 9007199254740992)::bigint, issued_at, 0 FROM battle_tickets;
DROP TABLE battle_tickets;
ALTER TABLE records ADD COLUMN deal_seed BIGINT;
ALTER TABLE records ADD COLUMN offer_id BIGINT;
ALTER TABLE records ADD COLUMN span_from BIGINT;
ALTER TABLE records ADD COLUMN span_to BIGINT;
CREATE UNIQUE INDEX battles_by_offer ON records(offer_id) WHERE offer_id IS NOT NULL;
CREATE INDEX battle_spans ON records(uid, span_to) WHERE span_to IS NOT NULL;
CREATE INDEX records_by_owner ON records(board, uid, shuffle) WHERE score > 0 AND NOT hidden;
)sql",
        // Matching reads the owners of a player's last offers from an index; offers played or
        // lapsed days ago are dropped; the lapse of everyone's offers (once a week) needs no index.
        R"sql(
ALTER TABLE battle_offers ADD COLUMN owner_uid BIGINT;
CREATE INDEX offers_of_user ON battle_offers(uid, id, owner_uid);
CREATE INDEX offers_done_of_user ON battle_offers(uid, issued_at) WHERE state <> 0;
DROP INDEX offers_open;
)sql",
    };
    // PostgreSQL uses a partial index just for queries whose conditions imply the index's own.
    // That is why the matching statements repeat `score>0 AND NOT hidden` word for word, and why
    // drop_finished_offers says `state<>0`, as offers_done_of_user does. Leaving such a condition
    // out of a statement changes its rows and also loses the index. The unique partial indexes
    // limit just the rows they cover: any number of records may have no offer_id, but two records
    // cannot share one. The list is a static local, so the returned reference stays valid after
    // the call, and the strings are literals.
    return steps;
}

// Callers bind parameters by number, which need not follow the order in the text: extend_session
// takes the expiry as $1 and the token digest as $2. The login statements belong in one
// transaction, in the order attempt_lock, attempt_counts, attempt_insert. The advisory locks last
// until that transaction ends; without them two attempts at once could both read 9 failures and
// both pass a limit of 10. The four counts come back in the order of the fields of LoginCounts,
// with $3 as the start of the minute and $4 as the start of the account window, both exclusive.
const std::vector<std::pair<const char*, const char*>>& postgresStatements() {
    // An offer starts in state 0 and moves once, to 1 when redeemed or to 2 when lapsed. Both
    // updates ask for state=0, so when two requests race for one offer, just one of them changes
    // the row, and the count of changed rows tells which. Redeeming takes issued_at>=$5 and
    // lapsing issued_at<$2, so with the same cutoff no offer fits both. insert_record returns no
    // id when the user does not exist or when a battle with that digest is already stored. A
    // second record for the same offer_id is an error instead, because the conflict clause names
    // just the digest index.
    static const std::vector<std::pair<const char*, const char*>> statements = {
        {"ping", "SELECT 1"},
        {"name_taken", "SELECT 1 FROM users WHERE name_key=$1"},
        {"insert_user",
         "INSERT INTO users(user_id, username, name_key, email, password_hash, account_type, platform, "
         "is_bot, "
         "created_at) VALUES($1,$2,$3,$4,$5,$6,$7,$8,$9) ON CONFLICT DO NOTHING RETURNING uid"},
        {"user_by_name",
         "SELECT uid, user_id, username, email, account_type, avatar_url, password_hash, user_exp, "
         "total_ruby, "
         "lifetime_cups FROM users WHERE name_key=$1"},
        {"user_by_id",
         "SELECT uid, user_id, username, email, account_type, avatar_url, password_hash, user_exp, "
         "total_ruby, "
         "lifetime_cups FROM users WHERE user_id=$1"},
        {"set_password", "UPDATE users SET password_hash=$2 WHERE uid=$1"},
        {"save_user_data",
         "UPDATE users SET total_ruby=$2, user_exp=$3, avatar_url=COALESCE($4, avatar_url) WHERE uid=$1"},
        // One statement with the counters above: both or neither.
        {"save_user_progress",
         "WITH c AS (UPDATE users SET total_ruby=$2, user_exp=$3, avatar_url=COALESCE($4, avatar_url) "
         "WHERE uid=$1 RETURNING uid) "
         "INSERT INTO progress(uid, user_data) SELECT uid, $5 FROM c "
         "ON CONFLICT (uid) DO UPDATE SET user_data=EXCLUDED.user_data"},
        {"user_progress", "SELECT user_data FROM progress WHERE uid=$1"},
        {"drop_expired_sessions", "DELETE FROM sessions WHERE uid=$1 AND expires_at<=$2"},
        {"insert_session",
         "INSERT INTO sessions(token_digest, uid, expires_at, created_at) VALUES($1,$2,$3,$4)"},
        {"trim_sessions",
         "WITH d AS (DELETE FROM sessions WHERE uid=$1 AND token_digest NOT IN "
         "(SELECT token_digest FROM sessions WHERE uid=$1 ORDER BY expires_at DESC, created_at DESC, "
         "token_digest LIMIT $2) RETURNING token_digest) "
         "SELECT token_digest, pg_notify('twinline_sessions', token_digest) FROM d"},
        // One lock per account and one per address (two key spaces), always taken in this order.
        {"attempt_lock",
         "SELECT pg_advisory_xact_lock(7265102, hashtext($1)), pg_advisory_xact_lock(7265103, hashtext($2))"},
        {"attempt_counts",
         "SELECT count(*) FILTER (WHERE address=$2 AND counts_for_pair AND at>$3), "
         "count(*) FILTER (WHERE address=$2 AND counts_for_pair), count(*) FILTER (WHERE counts_for_account), "
         "(SELECT count(*) FROM login_attempts WHERE address=$2 AND at>$3) "
         "FROM login_attempts WHERE name_key=$1 AND at>$4"},
        {"attempt_insert", "INSERT INTO login_attempts(name_key, address, at) VALUES($1,$2,$3) RETURNING id"},
        {"attempt_release", "DELETE FROM login_attempts WHERE id=$1"},
        {"attempt_settle",
         "UPDATE login_attempts SET counts_for_account=FALSE, counts_for_pair=(counts_for_pair AND address<>$2) "
         "WHERE name_key=$1 AND (counts_for_account OR (counts_for_pair AND address=$2))"},
        {"attempts_expire", "DELETE FROM login_attempts WHERE at<=$1"},
        {"registration_lock", "SELECT pg_advisory_xact_lock(7265104, hashtext($1))"},
        {"registration_count", "SELECT count(*) FROM registration_attempts WHERE address=$1 AND at>$2"},
        {"registration_insert", "INSERT INTO registration_attempts(address, at) VALUES($1,$2)"},
        {"registrations_expire", "DELETE FROM registration_attempts WHERE at<=$1"},
        // Every other process hears of an ended session at once (they keep checked ones a while).
        {"end_session",
         "WITH d AS (DELETE FROM sessions WHERE token_digest=$1 AND uid=$2 RETURNING token_digest) "
         "SELECT pg_notify('twinline_sessions', token_digest) FROM d"},
        {"drop_finished_offers", "DELETE FROM battle_offers WHERE uid=$1 AND state<>0 AND issued_at<$2"},
        {"issue_offer",
         "INSERT INTO battle_offers(uid, record_id, board, seed, issued_at, owner_uid) VALUES($1,$2,$3,$4,$5,$6) "
         "RETURNING id"},
        // The same once more after the connection broke: the first may have been stored.
        {"issue_offer_again",
         "WITH earlier AS (SELECT id FROM battle_offers WHERE uid=$1 AND record_id=$2 AND board=$3 AND seed=$4 "
         "AND issued_at=$5 AND state=0 ORDER BY id DESC LIMIT 1), "
         "made AS (INSERT INTO battle_offers(uid, record_id, board, seed, issued_at, owner_uid) "
         "SELECT $1,$2,$3,$4,$5,$6 WHERE NOT EXISTS (SELECT 1 FROM earlier) RETURNING id) "
         "SELECT id FROM made UNION ALL SELECT id FROM earlier"},
        {"offer", "SELECT id, uid, record_id, board, seed, issued_at, state FROM battle_offers WHERE id=$1"},
        {"open_offer",
         "SELECT id, uid, record_id, board, seed, issued_at, state FROM battle_offers WHERE uid=$1 AND "
         "record_id=$2 AND board=$3 AND state=0 AND issued_at>=$4 ORDER BY id DESC LIMIT 1"},
        {"redeem_offer",
         "UPDATE battle_offers SET state=1 WHERE id=$1 AND uid=$2 AND record_id=$3 AND board=$4 AND state=0 "
         "AND issued_at>=$5"},
        {"lapse_offers_of",
         "UPDATE battle_offers SET state=2 WHERE uid=$1 AND state=0 AND issued_at<$2 "
         "RETURNING uid, issued_at, forfeit"},
        {"lapse_offers",
         "UPDATE battle_offers SET state=2 WHERE state=0 AND issued_at<$1 RETURNING uid, issued_at, forfeit"},
        {"recent_opponents",
         "SELECT COALESCE(o.owner_uid, (SELECT r.uid FROM records r WHERE r.id=o.record_id)) FROM battle_offers o "
         "WHERE o.uid=$1 ORDER BY o.id DESC LIMIT $2"},
        {"battle_overlap",
         "SELECT 1 FROM records WHERE uid=$1 AND span_to IS NOT NULL AND span_to>$2 AND span_from<$3 LIMIT 1"},
        {"opponent_owners",
         "SELECT uid, MIN(owner_exp) FROM records WHERE board=$1 AND score>0 AND NOT hidden "
         "AND owner_exp BETWEEN $2 AND $3 AND uid<>$4 GROUP BY uid LIMIT $5"},
        {"owner_record",
         "(SELECT id FROM records WHERE board=$1 AND uid=$2 AND score>0 AND NOT hidden AND shuffle>=$3 "
         "ORDER BY shuffle LIMIT 1) UNION ALL (SELECT id FROM records WHERE board=$1 AND uid=$2 AND score>0 "
         "AND NOT hidden ORDER BY shuffle LIMIT 1) LIMIT 1"},
        {"hide_record", "UPDATE records SET hidden=TRUE WHERE id=$1"},
        {"probe_write",
         "INSERT INTO health_probe(id, at) VALUES(1,$1) ON CONFLICT (id) DO UPDATE SET at=EXCLUDED.at"},
        {"probe_read", "SELECT at FROM health_probe WHERE id=1"},
        {"probe_users", "SELECT uid FROM users ORDER BY uid DESC LIMIT 1"},
        {"probe_sessions", "SELECT uid FROM sessions LIMIT 1"},
        {"session_for",
         "SELECT s.uid, s.expires_at FROM sessions s JOIN users u ON u.uid=s.uid "
         "WHERE s.token_digest=$1 AND u.user_id=$2 AND s.expires_at>$3"},
        {"extend_session", "UPDATE sessions SET expires_at=$1 WHERE token_digest=$2 AND expires_at<$1"},
        {"battle_by_digest",
         "SELECT id FROM records WHERE uid=$1 AND digest=$2 AND battle_result IS NOT NULL"},
        {"insert_record",
         "INSERT INTO records(uid, board, score, owner_exp, shuffle, replay, digest, created_at, "
         "battle_result, "
         "battle_cups, opponent_record_id, week, deal_seed, offer_id, span_from, span_to) "
         "SELECT uid, $2, $3, user_exp, floor(random() * 1000000000)::bigint, $4, $5, $6, $7, $8, $9, $10, "
         "$11, $12, $13, $14 "
         "FROM users WHERE uid=$1 ON CONFLICT (uid, digest) WHERE battle_result IS NOT NULL DO NOTHING "
         "RETURNING id"},
        {"open_week", "INSERT INTO weeks(week) VALUES($1) ON CONFLICT DO NOTHING"},
        {"week_state_locked", "SELECT finalized FROM weeks WHERE week=$1 FOR SHARE"},
        {"week_state", "SELECT finalized FROM weeks WHERE week=$1"},
        {"add_cups",
         "WITH w AS (INSERT INTO weekly_cups(week, uid, cups, reached_at) VALUES($1,$2,$3,$4) "
         "ON CONFLICT (week, uid) DO UPDATE SET cups=weekly_cups.cups+EXCLUDED.cups, "
         "reached_at=EXCLUDED.reached_at RETURNING cups), "
         "l AS (UPDATE users SET lifetime_cups=lifetime_cups+$3 WHERE uid=$2 RETURNING lifetime_cups) "
         "SELECT (SELECT cups FROM w), (SELECT lifetime_cups FROM l)"},
        {"weekly_cups_of", "SELECT cups FROM weekly_cups WHERE week=$1 AND uid=$2"},
        {"lifetime_cups_of", "SELECT lifetime_cups FROM users WHERE uid=$1"},
        {"candidates",
         "(SELECT id, owner_exp FROM records WHERE board=$1 AND score>0 AND NOT hidden "
         "AND (owner_exp, shuffle) >= ($2, $3) "
         "AND uid<>$4 ORDER BY owner_exp, shuffle LIMIT $5) UNION ALL "
         "(SELECT id, owner_exp FROM records WHERE board=$1 AND score>0 AND NOT hidden "
         "AND (owner_exp, shuffle) < ($2, $3) "
         "AND uid<>$4 ORDER BY owner_exp DESC, shuffle DESC LIMIT $5)"},
        {"opponent_record",
         "SELECT r.id, r.board, r.replay, u.user_id, u.username, u.avatar_url, u.user_exp, r.deal_seed, r.uid "
         "FROM records r JOIN users u ON u.uid=r.uid WHERE r.id=$1"},
        {"standing", "SELECT cups, reached_at FROM weekly_cups WHERE week=$1 AND uid=$2"},
        {"ranked_standings", "SELECT uid, cups, reached_at FROM weekly_cups WHERE week=$1 AND cups>=$2"},
        {"user_brief", "SELECT user_id, username, avatar_url FROM users WHERE uid=$1"},
        {"weeks_to_finalize", "SELECT week FROM weeks WHERE week<$1 AND NOT finalized ORDER BY week"},
        {"claim_week", "UPDATE weeks SET finalized=TRUE, finalized_at=$2 WHERE week=$1 AND NOT finalized"},
        {"week_ranking",
         "SELECT uid, cups FROM weekly_cups WHERE week=$1 AND cups>=$2 ORDER BY cups DESC, reached_at, uid "
         "LIMIT $3"},
        {"insert_week_result", "INSERT INTO week_results(week, rank, uid, cups) VALUES($1,$2,$3,$4)"},
        {"insert_award", "INSERT INTO awards(week, uid, rank, rubies) VALUES($1,$2,$3,$4)"},
        {"take_awards",
         "UPDATE awards SET delivered=TRUE WHERE uid=$1 AND NOT delivered RETURNING week, rank, rubies"},
        {"week_results",
         "SELECT wr.rank, wr.cups, u.user_id, u.username, u.avatar_url FROM week_results wr "
         "JOIN users u ON u.uid=wr.uid WHERE wr.week=$1 ORDER BY wr.rank"},
        {"legends",
         "SELECT wr.week, wr.cups, u.user_id, u.username, u.avatar_url FROM week_results wr "
         "JOIN users u ON u.uid=wr.uid WHERE wr.rank=1 ORDER BY wr.week DESC LIMIT $1"},
    };
    // week_state_locked holds a share lock on the week's row until its transaction ends, so
    // claim_week waits for cups being added under it; of several claims, one changes the row. In
    // candidates, $5 limits each half: from (50, 700) the first half goes up through (50, 900) and
    // (51, 3), the second goes down from (50, 699), giving up to 2 * $5 rows. owner_record wraps
    // around: with shuffles 10, 40 and 90, a start of 95 finds nothing above it and gives 10.
    // battle_overlap compares strictly, so a stored span of 100 to 200 does not overlap one of 200
    // to 300.
    return statements;
}

}  // namespace tw::server
