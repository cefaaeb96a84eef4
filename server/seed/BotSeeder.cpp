#include "seed/BotSeeder.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <array>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "account/wire/ReplayString.h"
#include "board/rules/BattleDeal.h"
#include "board/rules/BoardSceneData.h"
#include "data/BoardDataFile.h"
#include "protocol/UnicodeText.h"
#include "seed/BotPlayer.h"
#include "service/BattleVerdict.h"
#include "service/Crypto.h"

namespace tw::server {

namespace {

constexpr std::array<const char*, 24> kNames = {
    "Panda",  "Otter", "Falcon", "Koala", "Lynx",    "Heron",  "Badger", "Tiger",
    "Marten", "Gecko", "Raven",  "Bison", "Dingo",   "Ibis",   "Puffin", "Quokka",
    "Wombat", "Yak",   "Zebra",  "Moose", "Pelican", "Walrus", "Newt",   "Lemur",
};

// A well-known marker in the hash column: no password verifies against it, so nobody logs in
// as a bot.
constexpr const char* kNoPassword = "!bot";

// A seeded record that other bots battle against.
struct SeededRecord {
    int64_t uid = 0;
    int64_t recordId = 0;
    uint64_t dealSeed = 0;
    std::string replay;
    int32_t endTenths = 0;
};

struct SeededBot {
    int64_t uid = 0;
    BotStyle style;
};

// Battles each bot plays: enough that the quicker bots pass the ranking's minimum of 50 cups.
constexpr int kBattlesPerBot = 10;

// Every bot battles random records of the other bots, as a player does: the server issues a
// ticket for the record, the bot plays its board until the first of its own end and the
// opponent's, and the server's verdict gives the cups. Returns the battles stored.
int seedBattles(Storage& storage, const BoardSceneData& scene, const std::vector<SeededBot>& bots,
                const std::vector<std::vector<SeededRecord>>& byBoard, std::mt19937_64& rng, int64_t nowSeconds,
                int64_t& nowMicros) {
    int battles = 0;
    for (const SeededBot& bot : bots) {
        for (int k = 0; k < kBattlesPerBot; ++k) {
            const auto board = static_cast<int32_t>(1 + rng() % static_cast<uint64_t>(byBoard.size() - 1));
            std::vector<const SeededRecord*> others;
            for (const SeededRecord& r : byBoard[static_cast<std::size_t>(board)])
                if (r.uid != bot.uid) others.push_back(&r);
            if (others.empty()) continue;
            const SeededRecord& opp = *others[rng() % others.size()];
            // The game's recorder counts a tenth ahead of the replay's timers: a battle that the
            // opponent's record ends closes the bot's record a tenth after the opponent's end mark.
            // On the opponent's deal, as a player meets it.
            BotRecord played = playChallengeBoard(scene, board, bot.style, rng, opp.dealSeed, opp.endTenths + 1);
            auto summary = wire::parseReplay(played.replay);
            if (!summary || summary->score == 0) continue;
            BattleVerdict verdict = decideBattle(summary->score, summary->endTenths, opp.replay);
            const int64_t offerId = storage.issueOffer(bot.uid, opp.recordId, opp.uid, board,
                                                       static_cast<int64_t>(opp.dealSeed), nowSeconds);
            NewRecord rec;
            rec.uid = bot.uid;
            rec.board = board;
            rec.score = summary->score;
            rec.replay = played.replay;
            rec.dealSeed = static_cast<int64_t>(opp.dealSeed);
            rec.battle = BattleUpload{std::move(verdict.result), verdict.cups, opp.recordId, nowSeconds};
            rec.battle->offerId = offerId;
            rec.digest = crypto::digest64(fmt::format("seed battle\n{}\n{}\n{}", board, opp.recordId, played.replay));
            // One microsecond apart: who reached equal cups first is decided by the seed too.
            if (!storage.saveRecord(rec, ++nowMicros).noTicket) ++battles;
        }
    }
    return battles;
}

}  // namespace

bool seedBots(Storage& storage, int bots, uint64_t seed, int64_t clockOffsetSeconds) {
    std::string error;
    auto scene = loadBoardSceneData(boardSceneDataPath(), error);
    if (!scene) {
        spdlog::error("seed: {}", error);
        return false;
    }
    std::mt19937_64 rng(seed != 0 ? seed : std::random_device{}());
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto started = std::chrono::steady_clock::now();
    const int64_t nowSeconds = std::chrono::duration_cast<std::chrono::seconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count() +
                               clockOffsetSeconds;
    int64_t nowMicros = nowSeconds * 1'000'000;
    int records = 0;
    std::vector<SeededBot> seeded;
    std::vector<std::vector<SeededRecord>> byBoard(PicBoardChallenge::kShapeCount + 1);
    for (int i = 0; i < bots; ++i) {
        BotStyle style;
        style.secondsPerPair = 1.6 + 2.4 * unit(rng);
        style.spread = 0.35 + 0.2 * unit(rng);
        style.stallChance = 0.04 + 0.08 * unit(rng);
        style.rubies = 10 + static_cast<int>(290 * unit(rng));
        // Faster bots have played more: their experience is higher, so matching pairs players
        // with bots of their own pace.
        const double skill = (4.0 - style.secondsPerPair) / 2.4;
        const auto exp = static_cast<int32_t>(std::lround(skill * 3000 * (0.7 + 0.6 * unit(rng))));

        NewUser user;
        user.email = "";
        user.passwordHash = kNoPassword;
        user.accountType = "0";
        user.platform = "bot";
        user.isBot = true;
        user.createdAt = nowSeconds;
        CreateUserResult created;
        for (int attempt = 0;; ++attempt) {
            user.username = fmt::format("{}_{}", kNames[rng() % kNames.size()], 100 + rng() % 9900);
            user.nameKey = userNameKey(user.username);
            user.userId = "bot-" + crypto::randomAlnum(16);
            created = storage.createUser(user);
            if (created.status == CreateUserStatus::Created) break;
            if (attempt >= 50) {
                spdlog::error("seed: no free bot name after {} tries", attempt);
                return false;
            }
        }
        storage.saveUserData(created.uid, style.rubies, exp, std::string("0"), std::nullopt);
        seeded.push_back({created.uid, style});
        for (int board = 1; board <= PicBoardChallenge::kShapeCount; ++board) {
            const uint64_t dealSeed = rng() & kDealSeedMask;
            BotRecord played = playChallengeBoard(*scene, board, style, rng, dealSeed);
            if (played.score == 0) continue;
            NewRecord rec;
            rec.uid = created.uid;
            rec.board = board;
            rec.score = played.score;
            rec.replay = played.replay;
            rec.dealSeed = static_cast<int64_t>(dealSeed);
            rec.digest = crypto::digest64(fmt::format("seed\n{}\n{}", board, played.replay));
            const SavedRecord saved = storage.saveRecord(rec, ++nowMicros);
            auto summary = wire::parseReplay(played.replay);
            byBoard[static_cast<std::size_t>(board)].push_back(
                {created.uid, saved.recordId, dealSeed, played.replay, summary ? summary->endTenths : 0});
            ++records;
        }
        if ((i + 1) % 100 == 0) spdlog::info("seed: {} of {} bots", i + 1, bots);
    }
    const int battles = seedBattles(storage, *scene, seeded, byBoard, rng, nowSeconds, nowMicros);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
            .count();
    spdlog::info("seed: {} bots with {} records and {} battles in {} ms", bots, records, battles, ms);
    return true;
}

}  // namespace tw::server
