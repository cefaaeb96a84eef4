// The pieces many threads share: the SQLite writer and its batches, the pool of reading
// connections, and the connection loops that split the connections between them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "http/ListenSocket.h"
#include "http/LoopGroup.h"
#include "http/WorkerPool.h"
#include "server/RawConnection.h"
#include "storage/ConnectionPool.h"
#include "storage/SqliteDb.h"
#include "storage/SqliteWriter.h"

namespace tw::server {
namespace {

// A database folder that lives as long as the object. The process id in its name keeps test
// programs running side by side apart, but two objects in one process would share the folder and
// delete each other's files. Tests declare it first, so that it is destroyed after the connections
// that use it.
struct TempDb {
    std::string dir =
        std::filesystem::temp_directory_path() / ("twinline-writer-" + std::to_string(::getpid()));
    // Built from `dir`, so it has to stay declared after it: members are initialised in the order
    // of declaration.
    std::string file = dir + "/w.db";
    TempDb() {
        // Clears what an earlier run with the same process id may have left, so the CREATE TABLE
        // in the tests finds no old table.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~TempDb() { std::filesystem::remove_all(dir); }
};

// Gives the first column of the first row, or -1 if there is no row, which no real count can
// equal.
int64_t count(SqliteDb& db, const char* sql) {
    auto q = db.query(sql);
    return q.step() ? q.i64(0) : -1;
}

TEST(SqliteWriterTest, EveryCallerReturnsAfterItsOwnCommitAndAFailingJobUndoesOnlyItself) {
    TempDb tmp;
    {
        // The block closes this connection before the writer opens its own, with the table already
        // in place.
        SqliteDb setup(tmp.file);
        setup.exec("CREATE TABLE t(thread INTEGER, n INTEGER)");
    }
    SqliteWriter writer(std::make_unique<SqliteDb>(tmp.file));
    SqliteDb reader(tmp.file);
    // 12 threads with 60 jobs each hand in 720 jobs at the same time, so the writer has the chance
    // to put jobs of several callers, failing ones among them, into one batch.
    constexpr int kThreads = 12;
    constexpr int kJobs = 60;
    std::atomic<int> refused{0}, unseen{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            SqliteDb mine(tmp.file);  // a reader of this thread's own
            for (int n = 0; n < kJobs; ++n) {
                const bool fails = n % 7 == 3;
                try {
                    // The job may capture by reference because run() returns only when the job is
                    // finished; post() in the next test gives no such promise.
                    writer.run([&](SqliteDb& db) {
                        db.query("INSERT INTO t(thread, n) VALUES(?, ?)")
                            .bind(int64_t{t})
                            .bind(int64_t{n})
                            .run();
                        // Thrown after the insert, so there is a row to undo. The undo must not
                        // reach the rows that other callers have in the same batch.
                        if (fails) throw std::runtime_error("refused");
                    });
                } catch (const std::runtime_error&) {
                    // The job's exception comes out of run() in the thread that called it. There
                    // is no row to look for then, so the check below is skipped. Another
                    // runtime_error would be counted here too and make the total of refusals
                    // wrong.
                    ++refused;
                    continue;
                }
                // Committed before run() returned: any other connection sees it at once.
                auto q = mine.query("SELECT count(*) FROM t WHERE thread=? AND n=?");
                q.bind(int64_t{t}).bind(int64_t{n});
                if (!q.step() || q.i64(0) != 1) ++unseen;
            }
        });
    }
    // Checkpoints between batches, as the storage runs them, while the writes go on.
    threads.emplace_back([&] {
        for (int i = 0; i < 20; ++i) {
            // A checkpoint can't run inside the writer's open transaction, so it has to fall
            // between two batches. The two figures are only there for checkpoint() to fill in;
            // what matters is that the writes around it stay correct.
            writer.runBetweenBatches([](SqliteDb& db) {
                int frames = 0, copied = 0;
                db.checkpoint(SQLITE_CHECKPOINT_RESTART, frames, copied);
            });
        }
    });
    for (auto& th : threads) th.join();
    // Counts the n below kJobs with n % 7 == 3, rounding up: (60 - 3 + 6) / 7 = 9, namely 3, 10,
    // and so on up to 59. Over 12 threads that is 108 refusals, which leaves 612 rows of 720.
    const int failing = kThreads * ((kJobs - 3 + 6) / 7);
    EXPECT_EQ(refused, failing);
    EXPECT_EQ(unseen, 0);
    EXPECT_EQ(count(reader, "SELECT count(*) FROM t"), kThreads * kJobs - failing);
    // The total alone could come out right with a wrong row kept and a good one lost; this shows
    // that the missing rows are the failing ones.
    EXPECT_EQ(count(reader, "SELECT count(*) FROM t WHERE n % 7 = 3"), 0);
}

// A job handed over without waiting: its answer comes once it is committed (another connection
// sees it then) or undone, and a writer that stops first finishes everything handed to it.
TEST(SqliteWriterTest, AHandedOverJobAnswersAfterItsCommitAndNoneIsLostAtTheEnd) {
    TempDb tmp;
    {
        SqliteDb setup(tmp.file);
        setup.exec("CREATE TABLE t(thread INTEGER, n INTEGER)");
    }
    constexpr int kThreads = 4;
    constexpr int kJobs = 200;
    // Declared outside the block below, as the answers still raise these counters while the writer
    // is being destroyed.
    std::atomic<int> answered{0}, refused{0}, unseen{0};
    {
        SqliteDb reader(tmp.file);  // used by the answers alone, one at a time; outlives the writer
        // Declared after `reader`, so it is destroyed first: its destructor still runs answers
        // that query through `reader`.
        SqliteWriter writer(std::make_unique<SqliteDb>(tmp.file));
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int n = 0; n < kJobs; ++n) {
                    const bool fails = n % 7 == 3;
                    // post() returns before the job has run, so the job copies t, n and the flag;
                    // references to the loop's variables would be dead by then. The answer refers
                    // only to the counters and the reader, which outlive the writer.
                    writer.post(
                        [t, n, fails](SqliteDb& db) {
                            db.query("INSERT INTO t(thread, n) VALUES(?, ?)").bind(int64_t{t}).bind(int64_t{n}).run();
                            if (fails) throw std::runtime_error("refused");
                        },
                        [&, t, n](std::exception_ptr error) {
                            // Counted before the error is looked at, so that undone jobs count as
                            // answered too and the total must reach 4 × 200 = 800.
                            ++answered;
                            if (error) {
                                ++refused;
                                return;
                            }
                            auto q = reader.query("SELECT count(*) FROM t WHERE thread=? AND n=?");
                            q.bind(int64_t{t}).bind(int64_t{n});
                            if (!q.step() || q.i64(0) != 1) ++unseen;
                        });
                }
            });
        }
        // This waits for the handing over only, not for the jobs: the writer may still have many
        // of them queued.
        for (auto& th : threads) th.join();
    }  // the writer stops here, with jobs still queued
    EXPECT_EQ(answered, kThreads * kJobs);
    // (200 - 3 + 6) / 7 = 29 failing jobs per thread, the last one n = 199, so 116 in all and 684
    // rows in the table.
    EXPECT_EQ(refused, kThreads * ((kJobs - 3 + 6) / 7));
    EXPECT_EQ(unseen, 0);
    // A new connection, as the reader went out of scope with the block.
    SqliteDb check(tmp.file);
    EXPECT_EQ(count(check, "SELECT count(*) FROM t"), kThreads * kJobs - refused);
}

TEST(ConnectionPoolTest, ALeaseIsNeverSharedAndWaitersGetTheConnectionsBack) {
    // The connection counts its own holders, so that a lease given to two threads at once can be
    // noticed.
    struct Conn {
        std::atomic<int> users{0};
    };
    std::atomic<int> made{0};
    ConnectionPool<Conn> pool(3, [&] {
        ++made;
        return std::make_unique<Conn>();
    });
    std::atomic<int> shared{0};
    std::vector<std::thread> threads;
    // Eight threads compete for three connections, so acquire() regularly finds none free and has
    // to wait for one to be given back.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                auto lease = pool.acquire();
                // fetch_add returns the value before the addition: anything but 0 means that
                // another thread holds this connection right now.
                if (lease->users.fetch_add(1) != 0) ++shared;
                // Gives up the processor while holding the lease, so that other threads run into
                // the moment in which a sharing would show.
                if (i % 100 == 0) std::this_thread::yield();
                // Has to come before the lease ends, or the next holder would find a 1 left over
                // and count a sharing that never happened.
                lease->users.fetch_sub(1);
                if (i == 1000) lease.discard();  // a broken connection is made anew
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(shared, 0);
    EXPECT_GE(made, 3);
    // Each of the 8 threads discards one connection, at i == 1000, and each of these may be
    // replaced once: at most 3 + 8 = 11. More would mean that the pool also makes connections anew
    // without need.
    EXPECT_LE(made, 3 + 8);
}

TEST(LoopGroupTest, ConnectionsAreSpreadOverTheLoopsAndEachIsServedOnItsOwn) {
    // Port 0 lets the system choose a free one; the clients read the real number from
    // `listening.port`.
    ListenResult listening = openListenSocket("127.0.0.1", 0, false);
    ASSERT_GE(listening.fd, 0) << listening.error;
    WorkerPool workers(1);
    std::mutex mutex;
    std::set<std::thread::id> loopsSeen;
    auto group = std::make_unique<LoopGroup>(
        listening.fd, 4, ConnectionLimits{}, workers,
        [&](HttpRequest&, AnswerTicket&) {
            // The handler is called by the four loops at the same time, so the set needs the lock.
            std::lock_guard lock(mutex);
            // The MayBlock given below is empty, so no request goes to the worker and the thread
            // seen here is the loop's own.
            loopsSeen.insert(std::this_thread::get_id());
            HttpResponse res;
            res.body = R"({"status":"ok"})";
            return res;
        },
        EventLoop::MayBlock{});
    // run() returns only after stop(), so it needs a thread of its own while the test plays the
    // clients.
    std::thread server([&] { EXPECT_TRUE(group->run()); });
    {
        std::vector<std::unique_ptr<test::RawConnection>> clients;
        // The clients are all connected before the first request is sent, so the eight connections
        // are open together when they are split up.
        for (int i = 0; i < 8; ++i) {
            clients.push_back(std::make_unique<test::RawConnection>(listening.port));
            ASSERT_TRUE(clients.back()->connected());
        }
        for (auto& c : clients) {
            // Two requests in one write: the loop must answer the second from what it has already
            // read, without waiting for more data.
            c->send("GET /health HTTP/1.1\r\nHost: x\r\n\r\nGET /health HTTP/1.1\r\nHost: x\r\n\r\n");
        }
        for (auto& c : clients) EXPECT_EQ(test::RawConnection::answersIn(c->readAnswers(2)), 2);
    }
    group->stop();
    // After the join no loop runs any more, so `loopsSeen` can be read without the lock.
    server.join();
    EXPECT_EQ(loopsSeen.size(), 4u);  // eight connections, two on each loop
}

// A loop held by one request shows how long in its figure, and a request that waited for a
// worker past its time is refused instead of run.
TEST(LoopGroupTest, AHeldLoopShowsInItsFigureAndARequestQueuedPastItsTimeIsNotRun) {
    ListenResult listening = openListenSocket("127.0.0.1", 0, false);
    ASSERT_GE(listening.fd, 0) << listening.error;
    // A single worker, so that the second /slow request has to queue behind the first.
    WorkerPool workers(1);
    ConnectionLimits limits;
    limits.requestTimeout = std::chrono::milliseconds(300);
    std::atomic<bool> release{false};
    std::atomic<int> slowRuns{0};
    auto group = std::make_unique<LoopGroup>(
        listening.fd, 2, limits, workers,
        [&](HttpRequest& req, AnswerTicket&) {
            // /hold isn't named by the MayBlock function below, so it runs on the loop itself and
            // stops it, while /slow goes to the worker.
            if (req.path == "/hold") {
                while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            } else if (req.path == "/slow") {
                ++slowRuns;
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
            HttpResponse res;
            res.body = "{}";
            return res;
        },
        [](const HttpRequest& req) { return req.path == "/slow"; });
    std::thread server([&] { EXPECT_TRUE(group->run()); });
    // The test can't know which of the two loops got the connection, so it looks at the larger
    // figure.
    auto mostStalled = [&] {
        std::chrono::milliseconds most{0};
        for (const auto& state : group->states()) most = std::max(most, state.stalled);
        return most;
    };
    {
        test::RawConnection held(listening.port);
        held.send("GET /hold HTTP/1.1\r\nHost: x\r\n\r\n");
        // Polls for at most 200 × 10 ms, two seconds, instead of trusting one fixed sleep; the
        // assertion after the loop decides.
        for (int i = 0; i < 200 && mostStalled() < std::chrono::milliseconds(100); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_GE(mostStalled(), std::chrono::milliseconds(100));
        release = true;
        EXPECT_EQ(test::RawConnection::answersIn(held.readAnswers(1)), 1);
        // The figure has to fall back to 0 once the loop is free again, not just stop growing.
        for (int i = 0; i < 200 && mostStalled() > std::chrono::milliseconds(0); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(mostStalled(), std::chrono::milliseconds(0));
    }
    {
        test::RawConnection first(listening.port), second(listening.port);
        first.send("GET /slow HTTP/1.1\r\nHost: x\r\n\r\n");
        // Gives the first request time to reach the worker. It holds it for 500 ms, so the second
        // waits about 450 ms, more than the 300 ms of requestTimeout.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        second.send("GET /slow HTTP/1.1\r\nHost: x\r\n\r\n");
        // The first also takes longer than 300 ms but is answered normally: the limit tested here
        // is for the time in the queue, not for a handler already running.
        EXPECT_NE(first.readAnswers(1).find("HTTP/1.1 200"), std::string::npos);
        EXPECT_NE(second.readAnswers(1).find("HTTP/1.1 503"), std::string::npos);
        // The 503 must come without the handler having been called, so only the first request is
        // counted.
        EXPECT_EQ(slowRuns.load(), 1);
    }
    group->stop();
    server.join();
}

// A request answered later (a write waiting for its commit) holds up neither its loop nor the
// answers' order: the loop serves other connections meanwhile, a request sent behind it on the
// same connection is answered after it, one never answered gets 500, and a stop waits for it.
TEST(LoopGroupTest, LaterAnswersKeepTheirOrderAndHoldUpNoOtherConnection) {
    ListenResult listening = openListenSocket("127.0.0.1", 0, false);
    ASSERT_GE(listening.fd, 0) << listening.error;
    WorkerPool workers(1);
    std::mutex mutex;
    // Filled on the loop's thread and emptied by the test's, always under `mutex`.
    std::vector<LaterAnswer> waiting;
    auto group = std::make_unique<LoopGroup>(
        listening.fd, 1, ConnectionLimits{}, workers,
        [&](HttpRequest& req, AnswerTicket& ticket) -> std::optional<HttpResponse> {
            if (req.path == "/later") {
                std::lock_guard lock(mutex);
                // No response together with a ticket taken by later() tells the loop that the
                // answer will follow; the handler returns at once and the loop is free.
                waiting.push_back(ticket.later());
                return std::nullopt;
            }
            if (req.path == "/forgotten") {
                // The only LaterAnswer for this request is destroyed on return without a send(),
                // and that is what has to give the client a 500 instead of silence.
                [[maybe_unused]] LaterAnswer dropped = ticket.later();
                return std::nullopt;
            }
            HttpResponse res;
            res.body = R"({"now":1})";
            return res;
        },
        EventLoop::MayBlock{});
    std::thread server([&] { EXPECT_TRUE(group->run()); });
    // Waits up to 500 × 2 ms, one second, for the handler to have stored a ticket, takes the
    // oldest and answers it. The lock is released before each sleep, since the handler needs it to
    // store one.
    auto answerFirstWaiting = [&](const char* body) {
        LaterAnswer a;
        for (int i = 0; i < 500; ++i) {
            {
                std::lock_guard lock(mutex);
                if (!waiting.empty()) {
                    a = waiting.front();
                    waiting.erase(waiting.begin());
                    break;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // From another thread, as the writer answers.
        std::thread([a, body] {
            a.send([body] {
                HttpResponse res;
                res.body = body;
                return res;
            });
        }).join();
    };
    // True if not a byte arrived within the time. Reading stops at the first byte, so a wrong
    // answer is noticed without waiting for the end.
    auto nothingFor = [](test::RawConnection& c, std::chrono::milliseconds ms) {
        const auto until = std::chrono::steady_clock::now() + ms;
        return c.readWhile([&](const std::string& in) {
                   return in.empty() && std::chrono::steady_clock::now() < until;
               })
            .empty();
    };
    // Held by a pointer so that the test can close this connection before the server is joined at
    // the end.
    auto pipelinedOwn = std::make_unique<test::RawConnection>(listening.port);
    test::RawConnection& pipelined = *pipelinedOwn;
    test::RawConnection other(listening.port), forgotten(listening.port);
    pipelined.send("GET /later HTTP/1.1\r\nHost: x\r\n\r\nGET /now HTTP/1.1\r\nHost: x\r\n\r\n");
    other.send("GET /now HTTP/1.1\r\nHost: x\r\n\r\n");
    // The group has one loop only, so this answer shows that the open /later request doesn't block
    // it.
    EXPECT_NE(other.readAnswers(1).find(R"({"now":1})"), std::string::npos);
    EXPECT_TRUE(nothingFor(pipelined, std::chrono::milliseconds(100)));  // the second waits for the first
    answerFirstWaiting(R"({"later":1})");
    const std::string both = pipelined.readAnswers(2);
    ASSERT_EQ(test::RawConnection::answersIn(both), 2) << both;
    // The /now answer could have been given long before, but HTTP/1.1 wants pipelined answers in
    // the order of their requests, so it has to stand behind the later one.
    EXPECT_LT(both.find(R"({"later":1})"), both.find(R"({"now":1})"));

    forgotten.send("GET /forgotten HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_NE(forgotten.readAnswers(1).find("HTTP/1.1 500"), std::string::npos);

    // Stopped while an answer is on its way: it still arrives, then the connection closes.
    pipelined.send("GET /later HTTP/1.1\r\nHost: x\r\n\r\n");
    // Waits until the handler has the request but leaves the ticket in the list: a stop before
    // that could find the connection idle, with no answer to wait for.
    for (int i = 0; i < 500; ++i) {
        {
            std::lock_guard lock(mutex);
            if (!waiting.empty()) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    group->stop();
    // The stop must not make up an answer for the open request; the real one is sent only after
    // this check.
    EXPECT_TRUE(nothingFor(pipelined, std::chrono::milliseconds(50)));
    answerFirstWaiting(R"({"later":2})");
    const std::string last = pipelined.readAnswers(1);
    EXPECT_NE(last.find(R"({"later":2})"), std::string::npos) << last;
    // The header tells the client that no further request will be taken on this connection, as the
    // server is ending.
    EXPECT_NE(last.find("Connection: close"), std::string::npos) << last;
    pipelinedOwn.reset();  // else the server reads on for a while after its last answer
    server.join();
}

}  // namespace
}  // namespace tw::server
