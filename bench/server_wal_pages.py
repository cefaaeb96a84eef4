#!/usr/bin/env python3
"""Pages the server's SQLite schema writes to the log per request kind.

Builds the schema of server/storage/SqliteSchema.cpp in a scratch file (2,000 accounts, 40,000
records), runs each kind of write the way the server's writer does (batches of 16 in one
transaction, and alone), and counts the log frames each commit adds. Fewer pages per write mean
rarer and shorter log restarts, the p99 tail under a write-heavy load.
  bench/server_wal_pages.py [--variants]
--variants also measures the schema before the digest index was left to battles, a record upload
without the matching index, and the counter updates before they had a narrow table of their own.
"""
import os
import random
import re
import sqlite3
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SCHEMA = open(os.path.join(HERE, "..", "server", "storage", "SqliteSchema.cpp")).read()
STEPS = re.findall(r'R"sql\((.*?)\)sql"', SCHEMA, re.S)
USERS, RECORDS = 2000, 40000
REPLAY = "|".join("%d.%d,%d,500" % (i * 2, i % 10, i) for i in range(25)) + "|60.0,END,END"


def build(path, steps):
    for f in (path, path + "-wal", path + "-shm"):
        if os.path.exists(f):
            os.remove(f)
    db = sqlite3.connect(path, isolation_level=None)
    db.execute("PRAGMA journal_mode=WAL")
    db.execute("PRAGMA synchronous=NORMAL")
    db.execute("PRAGMA wal_autocheckpoint=0")
    for s in steps:
        db.executescript(s)
    narrow = has_counters(db)
    db.execute("BEGIN")
    for u in range(1, USERS + 1):
        db.execute("INSERT INTO users(uid, user_id, username, name_key, email, password_hash, account_type, "
                   "platform, created_at) VALUES(?,?,?,?,?,?,?,?,0)",
                   (u, "r1712345678device%08d" % u, "player_%d" % u, "player_%d" % u, "p%d@example.com" % u,
                    "$argon2id$v=19$m=19456,t=2,p=1$" + "x" * 64, "0", "android"))
        if narrow:
            db.execute("INSERT INTO counters(uid) VALUES(?)", (u,))
    for r in range(RECORDS):
        db.execute("INSERT INTO records(uid, board, score, owner_exp, shuffle, replay, digest, created_at) "
                   "VALUES(?,?,25,?,?,?,?,0)",
                   (random.randint(1, USERS), random.randint(1, 22), random.randint(0, 3000),
                    random.randint(0, 10**9), REPLAY + str(r), random.getrandbits(63)))
    db.execute("COMMIT")
    db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
    return db


def has_counters(db):
    return db.execute("SELECT 1 FROM sqlite_master WHERE name='counters'").fetchone() is not None


def write(db, kind, narrow):
    u = random.randint(1, USERS)
    counters = "counters" if narrow else "users"
    if kind in ("saverecord", "battle"):
        db.execute("INSERT INTO records(uid, board, score, owner_exp, shuffle, replay, digest, created_at, "
                   "battle_result) SELECT uid, ?, 25, user_exp, ?, ?, ?, 0, ? FROM %s WHERE uid=?" % counters,
                   (random.randint(1, 22), random.randint(0, 10**9), REPLAY + str(random.random()),
                    random.getrandbits(63), "win" if kind == "battle" else None, u))
    if kind == "battle":
        db.execute("DELETE FROM battle_tickets WHERE uid=? AND record_id=?", (u, random.randint(1, RECORDS)))
        db.execute("INSERT INTO weekly_cups(week, uid, cups, reached_at) VALUES(1, ?, 3, 0) "
                   "ON CONFLICT(week, uid) DO UPDATE SET cups=cups+3", (u,))
        db.execute("UPDATE %s SET lifetime_cups=lifetime_cups+3 WHERE uid=?" % counters, (u,))
    if kind == "savedata":
        db.execute("UPDATE %s SET total_ruby=5, user_exp=6 WHERE uid=?" % counters, (u,))
    if kind == "getrecord ticket":
        db.execute("INSERT INTO battle_tickets(uid, record_id, board, issued_at) VALUES(?,?,1,0) "
                   "ON CONFLICT(uid, record_id) DO UPDATE SET issued_at=excluded.issued_at",
                   (u, random.randint(1, RECORDS)))


def pages(kind, steps=STEPS, batch=16, rounds=50):
    path = os.path.join(tempfile.gettempdir(), "twinline-wal-pages-%d.db" % os.getpid())
    db = build(path, steps)
    narrow = has_counters(db)
    frames = 0
    for _ in range(rounds):
        db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
        db.execute("BEGIN IMMEDIATE")
        for _ in range(batch):
            write(db, kind, narrow)
        db.execute("COMMIT")
        frames += db.execute("PRAGMA wal_checkpoint(PASSIVE)").fetchone()[1]
    db.close()
    for f in (path, path + "-wal", path + "-shm"):
        if os.path.exists(f):
            os.remove(f)
    return frames / (rounds * batch)


def main():
    random.seed(1)
    print("pages written per request (4 KiB each): in batches of 16, alone")
    for kind in ("saverecord", "battle", "savedata", "getrecord ticket"):
        print("  %-28s %5.2f  %5.2f" % (kind, pages(kind), pages(kind, batch=1, rounds=200)))
    if "--variants" in sys.argv:
        # The schema as it was before battles alone kept their digest index, and before the
        # counters had their own table.
        unique = STEPS[:2]
        wide = STEPS[:3]
        matching = [re.sub(r"(CREATE|DROP) INDEX records_for_matching[^;]*;", "", s) for s in STEPS]
        print("  %-28s %5.2f" % ("saverecord, every digest kept", pages("saverecord", unique)))
        print("  %-28s %5.2f" % ("battle, every digest kept", pages("battle", unique)))
        print("  %-28s %5.2f" % ("saverecord, no matching index", pages("saverecord", matching)))
        print("  %-28s %5.2f" % ("battle, counters in users", pages("battle", wide)))
        print("  %-28s %5.2f" % ("savedata, counters in users", pages("savedata", wide)))


if __name__ == "__main__":
    main()
