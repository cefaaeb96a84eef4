#include "seed/BotSeeder.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <array>
#include <chrono>
#include <random>

#include "board/rules/BoardSceneData.h"
#include "seed/BoardDataFile.h"
#include "protocol/UnicodeText.h"
#include "seed/BotPlayer.h"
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

}  // namespace

bool seedBots(Storage& storage, int bots, uint64_t seed) {
    std::string error;
    auto scene = loadBoardSceneData(boardSceneDataPath(), error);
    if (!scene) {
        spdlog::error("seed: {}", error);
        return false;
    }
    std::mt19937_64 rng(seed != 0 ? seed : std::random_device{}());
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto started = std::chrono::steady_clock::now();
    int records = 0;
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
        user.createdAt = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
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
        storage.saveUserData(created.uid, style.rubies, exp, std::string("0"));
        for (int board = 1; board <= PicBoardChallenge::kShapeCount; ++board) {
            BotRecord played = playChallengeBoard(*scene, board, style, rng);
            if (played.score == 0) continue;
            NewRecord rec;
            rec.uid = created.uid;
            rec.board = board;
            rec.score = played.score;
            rec.replay = played.replay;
            rec.digest = crypto::digest64(fmt::format("seed\n{}\n{}", board, played.replay));
            storage.saveRecord(rec, std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count());
            ++records;
        }
        if ((i + 1) % 100 == 0) spdlog::info("seed: {} of {} bots", i + 1, bots);
    }
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
            .count();
    spdlog::info("seed: {} bots with {} records in {} ms", bots, records, ms);
    return true;
}

}  // namespace tw::server
