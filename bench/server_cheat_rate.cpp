// A cheating client against a real twinline-server: many accounts from one address, each taking
// every offered battle and winning it as fast as the server lets it. It knows the rules: it plays
// the offered deal with the server's own solver (the rules library's any-move search), a pair
// every 0.4 s (the fastest pace the record checks allow), with as many pairs as give the most
// cups an hour, and uploads the moment the pacing allows; the next offer waits for the battle's
// span to end. With --legacy it is the probe of a server without verified battles: a made-up
// record uploaded at once. The honest pace is read from the same server's seeded bot battles.
//   server_cheat_rate SERVER_BINARY [--accounts N] [--seconds S] [--bots B] [--legacy]
#include <httplib.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "account/wire/FormBody.h"
#include "account/wire/ReplayMoves.h"
#include "account/wire/ReplayString.h"
#include "board/rules/BattleDeal.h"
#include "board/rules/BoardDeal.h"
#include "board/rules/BoardSceneData.h"
#include "board/rules/ConnectionSearch.h"
#include "board/rules/MatchStep.h"
#include "data/BoardDataFile.h"
#include "service/ReplayCheck.h"

using namespace tw;
using Clock = std::chrono::steady_clock;

namespace {

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

struct Plan {
    std::string replay, moves;
    int32_t endTenths = 0;
    int cups = 0;
};

// The most cups an hour on this deal: k pairs 0.4 s apart, the record ending with the k-th.
Plan plan(const BoardSceneData& scene, int board, uint64_t seed, const std::string& opponent) {
    const BoardTemplate& layout = scene.layouts[0];
    const BattleDealSpec deal = battleDealSpec(scene.challenge, board, layout._rows, layout._cols);
    Pcg32 random(seed);
    BoardGrid grid;
    dealUntilMove(grid, deal.rows, deal.cols, deal.kinds, &deal.shape, random);
    Plan best, now;
    now.replay = wire::replaySample(0, 0, 7);
    double bestRate = -1e9;
    MatchResult step;
    for (int k = 1; hasInnerTiles(grid); ++k) {
        auto pair = findJoinablePair(grid);
        if (!pair) break;
        const int t = 4 * k;
        const int x1 = int(pair->first.x), y1 = int(pair->first.y), x2 = int(pair->second.x), y2 = int(pair->second.y);
        if (!matchStep(grid, GameMode::battle, deal.shiftRule, x1, y1, x2, y2, random, step)) break;
        now.replay += '|' + wire::replaySample(t, k, 7);
        now.moves += (now.moves.empty() ? "" : "|") + wire::replayMove({t, x1, y1, x2, y2});
        const int opp = server::opponentScoreAtEnd(opponent, t);
        const int cups = k >= opp ? k - opp : -2;
        const double rate = cups / (3.0 + t / 10 + 0.3);
        if (rate > bestRate) {
            bestRate = rate;
            best = now;
            best.endTenths = t;
            best.cups = cups;
        }
    }
    best.replay += '|' + wire::replayEndMark(best.endTenths);
    return best;
}

// The probe of a server without verified battles: a pair every 0.4 s, one pair more than the
// opponent had at the end, random rubies, uploaded at once.
Plan legacyPlan(const std::string& opponent, std::mt19937_64& rng) {
    auto s = wire::parseReplay(opponent);
    const int end = s ? s->endTenths : 100;
    const int pairs = std::max(1, server::scoreAt(opponent, end) + 1);
    Plan p;
    const int rubies = int(rng() % 1000000);
    p.replay = wire::replaySample(0, 0, rubies);
    for (int k = 1; k <= pairs; ++k) p.replay += '|' + wire::replaySample(4 * k, k, rubies);
    p.endTenths = std::max(end, 4 * pairs);
    p.replay += '|' + wire::replayEndMark(p.endTenths);
    return p;
}

struct Account {
    std::string id, token;
};

nlohmann::json post(httplib::Client& c, const std::string& path, const wire::FormFields& form,
                    const std::string& token) {
    httplib::Headers h;
    if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
    auto r = c.Post(path.c_str(), h, wire::encodeFormBody(form), "application/x-www-form-urlencoded");
    if (!r || r->status != 200) return nullptr;
    return nlohmann::json::parse(r->body, nullptr, false);
}

bool ok(const nlohmann::json& a) { return a.is_object() && a.value("errorcode", 0) == 1; }

// The bots' battles as the seeder played them: cups and seconds (countdown included).
std::pair<double, double> honestPace(const std::string& db) {
    sqlite3* d = nullptr;
    sqlite3_open_v2(db.c_str(), &d, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(d,
                       "SELECT r.battle_cups, r.replay FROM records r JOIN users u ON u.uid=r.uid "
                       "WHERE r.battle_result IS NOT NULL AND u.is_bot=1",
                       -1, &q, nullptr);
    double cups = 0, seconds = 0;
    int n = 0;
    while (sqlite3_step(q) == SQLITE_ROW) {
        cups += sqlite3_column_int(q, 0);
        auto s = wire::parseReplay(reinterpret_cast<const char*>(sqlite3_column_text(q, 1)));
        seconds += 3.0 + (s ? s->endTenths / 10.0 : 0);
        ++n;
    }
    sqlite3_finalize(q);
    sqlite3_close(d);
    std::printf("honest: %d seeded bot battles, %.2f cups a battle, %.1f s a battle: %.0f cups an hour\n", n,
                cups / std::max(1, n), seconds / std::max(1, n), cups / std::max(1.0, seconds) * 3600);
    return {cups, seconds};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SERVER_BINARY [--accounts N] [--seconds S] [--bots B] [--legacy]\n", argv[0]);
        return 2;
    }
    const std::string serverBin = argv[1];
    int accounts = 16, bots = 100;
    double seconds = 60;
    bool legacy = false;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--accounts" && i + 1 < argc) accounts = std::atoi(argv[++i]);
        if (a == "--seconds" && i + 1 < argc) seconds = std::atof(argv[++i]);
        if (a == "--bots" && i + 1 < argc) bots = std::atoi(argv[++i]);
        if (a == "--legacy") legacy = true;
    }
    std::string error;
    auto scene = loadBoardSceneData(boardSceneDataPath(), error);
    if (!scene) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    char dirTemplate[] = "/tmp/twinline-cheat-XXXXXX";
    const std::string dir = mkdtemp(dirTemplate);
    const std::string seedCmd = serverBin + " --data-dir " + dir + " --log-level warn seed --bots " +
                                std::to_string(bots) + " --seed 1 >/dev/null 2>&1";
    if (std::system(seedCmd.c_str()) != 0) {
        std::fprintf(stderr, "seeding failed\n");
        return 1;
    }
    const std::string portFile = dir + "/port";
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<std::string> args = {serverBin, "--data-dir", dir, "--listen", "127.0.0.1:0", "--port-file",
                                         portFile, "--log-level", "warn"};
        std::vector<char*> argvS;
        for (auto& s : args) argvS.push_back(s.data());
        argvS.push_back(nullptr);
        execv(serverBin.c_str(), argvS.data());
        _exit(127);
    }
    int port = 0;
    for (int i = 0; i < 100 && port == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::ifstream f(portFile);
        f >> port;
    }
    honestPace(dir + "/twinline.db");
    // Accounts from this one address: the server's own limit on registrations holds.
    std::vector<Account> players;
    {
        httplib::Client c("127.0.0.1", port);
        for (int i = 0; i < accounts; ++i) {
            auto a = post(c, "/register/1",
                          {{"username", "cheater_" + std::to_string(getpid()) + "_" + std::to_string(i)},
                           {"user_pass", "secret-pass"},
                           {"user_email", "c" + std::to_string(i) + "@example.com"},
                           {"user_id", ""},
                           {"account_type", "0"},
                           {"platform", "other"}},
                          "");
            if (!ok(a)) {
                std::printf("registration %d refused: %s\n", i, a.is_object() ? a.value("message", "").c_str() : "");
                continue;
            }
            players.push_back({a["data"]["user_id"], a["data"]["token"]});
        }
    }
    std::atomic<int64_t> cups{0}, battles{0}, refused{0};
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < players.size(); ++i) {
        threads.emplace_back([&, i] {
            const Account& p = players[i];
            httplib::Client c("127.0.0.1", port);
            std::mt19937_64 rng(i);
            int64_t last = 0;
            while (Clock::now() < deadline) {
                auto o = post(c, "/getrecord/" + p.id + "/22", {{"ruby", "1"}}, p.token);
                const double issued = wallSeconds();
                if (!ok(o)) continue;
                const auto& d = o["data"];
                const int board = std::stoi(d["chall_index"].get<std::string>());
                const std::string opp = d["replay_data"];
                Plan pl = legacy || !d.contains("deal_seed")
                              ? legacyPlan(opp, rng)
                              : plan(*scene, board, std::stoull(d["deal_seed"].get<std::string>()), opp);
                const double played = 3 + pl.endTenths / 10;
                if (!legacy) {
                    // The pacing's slack is 2 s, counted from the offer's whole second.
                    const double wait = issued + played - 2 + 1.05 - wallSeconds();
                    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
                    if (Clock::now() >= deadline) break;
                }
                wire::FormFields f = {{"replay_data", pl.replay},
                                      {"chall_index", std::to_string(board)},
                                      {"battle_user_id", p.id},
                                      {"battle_opponent_record_id", d["record_id"].get<std::string>()},
                                      {"battle_result", "win"},
                                      {"battle_cups", "1"}};
                if (!legacy) {
                    f.push_back({"replay_moves", pl.moves});
                    f.push_back({"battle_offer_id", d["offer_id"].get<std::string>()});
                }
                auto a = post(c, "/saverecord/" + p.id, f, p.token);
                if (ok(a)) {
                    const int64_t w = a["data"].value("weekly_cups", int64_t{0});
                    cups += w - last;
                    last = w;
                    ++battles;
                } else {
                    ++refused;
                }
                if (!legacy) {
                    // The next offer after this battle's span, or the server refuses it as overlapping.
                    const double wait = issued + played + 1.05 - wallSeconds();
                    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    std::filesystem::remove_all(dir);
    const double perAccountHour = double(cups) / std::max<std::size_t>(1, players.size()) / seconds * 3600;
    std::printf("cheater%s: %zu accounts, %.0f s: %lld battles counted, %lld refused, %lld cups: %.0f cups an hour per account\n",
                legacy ? " (made-up records, uploaded at once)" : " (legal moves, fastest pace)", players.size(),
                seconds, (long long)battles, (long long)refused, (long long)cups, perAccountHour);
    return 0;
}
