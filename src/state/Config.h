#pragma once
#include <array>
#include <string>

#include "board/rules/GameMode.h"

namespace tw {

class KeyValueStore;

// The game's single holder of settings and player progress. Static members
// only. Every accessor reads or writes Services::store on each call; only the
// collection name, the mode, the difficulty and the key prefix are kept in
// memory (they outlive scene changes). Properties are a getter/setter pair of
// the same name: numOfWin() reads, numOfWin(5) writes.
class Config {
public:
    Config() = delete;

    // ---- values held in memory -------------------------------------------------
    // Cached collection name; "" until the first read of the stored one.
    static inline std::string currentCollection;
    // Experience for one removed pair, by difficulty 0..4.
    static constexpr std::array<int, 5> expMoveBonus{8, 10, 12, 14, 17};
    // 0 classic, 1 comfortable, 2 challenge, 3 battle. Change through the setters
    // below so the prefix follows.
    static inline GameMode gameMode = GameMode::classic;
    static inline int gameDifficulty = 1;  // 0..4: easy, normal, hard, very_hard, super_hard
    static inline std::string gameModePrefix = "mode_0_1_";
    static constexpr int maxLevel = 22;  // number of challenge boards
    // Text keys of the difficulty names, by difficulty.
    static constexpr std::array<const char*, 5> difficultyKeys{"easy", "normal", "hard", "very_hard",
                                                               "super_hard"};

    // Stored mode and difficulty are not range-checked. Tables indexed by
    // difficulty use this: below 0 plays as 0, above 4 as 4.
    static int difficultyIndex(int difficulty);
    static int difficultyIndex() { return difficultyIndex(gameDifficulty); }
    // expMoveBonus[difficultyIndex(difficulty)]: never out of bounds.
    static int expMoveBonusAt(int difficulty);
    // difficultyKeys[difficultyIndex(difficulty)].
    static const char* difficultyKey(int difficulty);

    // Back to the values of a fresh launch (mode 0, difficulty 1, prefix
    // "mode_0_1_", no cached collection). The store is not touched.
    static void resetInMemoryState();

    // ---- links (build settings from assets/settings.json, read at first use) ----
    static std::string rateiOSURL();
    static std::string rateAndroidURL();
    static std::string rateWebURL();
    static std::string facebookShareURL();  // in a browser: the sharer of the page's own address
    static std::string facebookPageURL();
    static std::string googlePlusShareURL();
    // rateiOSURL on iOS, rateAndroidURL on Android, rateWebURL elsewhere (a browser included).
    static std::string rateURL();

    // ---- rubies ("ruby_total", default 30) ---------------------------------------
    static int getRuby();
    static void setRuby(int num);
    static void addRuby(int num);
    // Takes num rubies when at least num are owned; otherwise changes nothing, false.
    static bool removeRuby(int num);

    // ---- experience ("exp_total", default 0) and player level ---------------------
    static int getExp();
    static void setExp(int num);
    static void addExp(int num);
    static int exp() { return getExp(); }
    static void exp(int num) { setExp(num); }
    // floor(sqrtf(float(exp)) * 0.5); 0 for a negative total.
    static int levelExp();
    // (2 * levelExp + 2)^2, the total at which the next level starts.
    static int calculateNextLevel();

    // ---- counters ------------------------------------------------------------------
    static int getNumOfPlay();
    static void addNumberOfPlay(int num);
    static int numOfBattle();
    static void numOfBattle(int v);
    static int numOfWin();
    static void numOfWin(int v);
    static int numOfLose();
    static void numOfLose(int v);
    static int weeklyCups();
    static void weeklyCups(int v);
    static int lifetimeCups();
    static void lifetimeCups(int v);
    static int weeklyTmpCupsToSubmit();
    static void weeklyTmpCupsToSubmit(int v);
    // Award counts by rank band ("weekly_award_0" counts first places, ...).
    static std::string weeklyAwardKey(int rankVal);
    static int getWeeklyCupsAward(int rankVal);
    static void addWeeklyCupsAward(int rankVal);

    // ---- rate-for-gift ---------------------------------------------------------------
    static void setRateGiftAvailable(bool val);
    static void setRatedGift();
    static bool getRatedForGift();
    static bool getIsRateForGift();  // on offer and not yet taken

    // ---- local identity ----------------------------------------------------------------
    static void setUserInfo(const std::string& userid, const std::string& username,
                            const std::string& avatarURL, const std::string& email);
    static std::string getUsername();       // "[ Guest ]" when never written
    static std::string getUserAvatarURL();  // "0" when never written
    static void isUserExist(bool v);        // true writes 1; false writes nothing
    static bool needUpdateAvatar();
    static void needUpdateAvatar(bool v);
    static bool isShouldUpdate();
    static void isShouldUpdate(bool v);

    // ---- picture collection ("current_collection", default "animal2") ---------------
    // Cached after the first read; the cache survives a cleared store.
    static std::string getCurrentCollection();
    static void setCurrentCollection(const std::string& cName);

    // ---- platform and scenes -----------------------------------------------------------
    // Whole UTC seconds since 1970, as the 32-bit value the store and server use.
    static int getCurrentTimeStamp();
    static bool isConnectedInternet();
    static bool isIOS();
    static bool isAndroid();
    static void loadScene(const std::string& sceneString);

    // ---- modes, difficulties and levels -------------------------------------------------
    static void initGameMode();  // reads "game_mode" (0) and "game_difficulty" (1)
    static void setGameMode(int modeInt);
    static void setGameDifficulty(int difficultyVal);
    static void setBattleMode();  // setGameMode(3)
    static bool isClassicMode() { return gameMode == GameMode::classic; }
    static bool isComfortableMode() { return gameMode == GameMode::comfortable; }
    static bool isChallengeMode() { return gameMode == GameMode::challenge; }
    static bool isBattleMode() { return gameMode == GameMode::battle; }
    // "mode_" M "_" D "_"
    static std::string modePrefix(int modeG, int difficultyG);
    // The level counter of the current prefix (default 1).
    static int getCurrentLevel();
    static void setCurrentLevel(int l);
    static void increaseCurrentLevel(int byNum);
    static int getLevelByGameMode(int modeG, int difficultyG);
    // Time scale 1, then the scene "Main"; the play scene reads the stored level.
    static void loadLevel(int levelNum);
    static void reloadLevel();
    static void loadCurrentLevel();

private:
    static KeyValueStore& _store();
    static int _getInt(const char* key, int def);
    static void _setInt(const char* key, int v);
    static void _rebuildPrefix();
};

}  // namespace tw
