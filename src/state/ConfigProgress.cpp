// Rubies, experience, counters, gift flags, identity and collection.
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/KeyValueStore.h"
#include "state/Config.h"
#include "state/ConfigKeys.h"
#include "state/SaturatingMath.h"

namespace tw {

namespace {
// Used while nothing is stored. Reading does not write it, but the first addRuby() does: adding 5
// on a new store saves 35.
constexpr int kDefaultRuby = 30;
constexpr const char* kGuestName = "[ Guest ]";
constexpr const char* kNoAvatar = "0";
constexpr const char* kDefaultCollection = "animal2";
}  // namespace

int Config::getRuby() { return _getInt(keys::rubyTotal, kDefaultRuby); }
void Config::setRuby(int num) { _setInt(keys::rubyTotal, num); }
void Config::addRuby(int num) { setRuby(saturatingAdd(getRuby(), num)); }

bool Config::removeRuby(int num) {
    const int have = getRuby();
    // Having exactly num is enough: 30 rubies pay a price of 30 and leave 0. On refusal nothing is
    // written.
    if (have < num) return false;
    setRuby(saturatingSub(have, num));
    return true;
}

int Config::getExp() { return _getInt(keys::expTotal, 0); }
void Config::setExp(int num) { _setInt(keys::expTotal, num); }
void Config::addExp(int num) { setExp(saturatingAdd(getExp(), num)); }

int Config::levelExp() {
    const int total = getExp();
    // sqrtf of a negative total is NaN, and NaN to int is undefined.
    if (total <= 0) return 0;
    // The cast drops the fraction. A total of 100 gives 10 * 0.5 = level 5, and 143 still gives 5;
    // 144 gives 12 * 0.5 = 6.
    return static_cast<int>(std::sqrt(static_cast<float>(total)) * 0.5f);
}

int Config::calculateNextLevel() {
    // Inverts levelExp(): level n + 1 starts where sqrt(total) / 2 reaches n + 1, which is (2n +
    // 2) squared. Level 5 gives 12 * 12 = 144. At the largest total the level is 23170 and the
    // side 46342, whose square is above the int range, hence the 64-bit type.
    const int64_t side = 2 * static_cast<int64_t>(levelExp()) + 2;
    // Near the top of the 32-bit range the square no longer fits.
    return static_cast<int>(std::min<int64_t>(side * side, std::numeric_limits<int32_t>::max()));
}

int Config::getNumOfPlay() { return _getInt(keys::numberOfPlay, 0); }
void Config::addNumberOfPlay(int num) { _setInt(keys::numberOfPlay, saturatingAdd(getNumOfPlay(), num)); }

int Config::numOfBattle() { return _getInt(keys::numOfBattle, 0); }
void Config::numOfBattle(int v) { _setInt(keys::numOfBattle, v); }
int Config::numOfWin() { return _getInt(keys::numOfWin, 0); }
void Config::numOfWin(int v) { _setInt(keys::numOfWin, v); }
int Config::numOfLose() { return _getInt(keys::numOfLose, 0); }
void Config::numOfLose(int v) { _setInt(keys::numOfLose, v); }
int Config::weeklyCups() { return _getInt(keys::weeklyCups, 0); }
void Config::weeklyCups(int v) { _setInt(keys::weeklyCups, v); }
int Config::lifetimeCups() { return _getInt(keys::lifetimeCups, 0); }
void Config::lifetimeCups(int v) { _setInt(keys::lifetimeCups, v); }
int Config::weeklyTmpCupsToSubmit() { return _getInt(keys::tmpWeeklyCups, 0); }
void Config::weeklyTmpCupsToSubmit(int v) { _setInt(keys::tmpWeeklyCups, v); }

// Tests run from the worst rank down, so the first hit is the right band: 51 and up, 21 to 50, 11
// to 20, 4 to 10, then below 2, and what remains is 2 and 3. The number in a key is the rank just
// above its band, so rank 3 counts under "weekly_award_1" and rank 4 under "weekly_award_3". Zero
// and negative ranks count as first place.
std::string Config::weeklyAwardKey(int rankVal) {
    if (rankVal > 50) return "weekly_award_50";
    if (rankVal > 20) return "weekly_award_20";
    if (rankVal > 10) return "weekly_award_10";
    if (rankVal > 3) return "weekly_award_3";
    if (rankVal < 2) return "weekly_award_0";
    return "weekly_award_1";
}

int Config::getWeeklyCupsAward(int rankVal) { return _store().getInt(weeklyAwardKey(rankVal), 0); }

void Config::addWeeklyCupsAward(int rankVal) {
    const std::string key = weeklyAwardKey(rankVal);
    _store().setInt(key, saturatingAdd(_store().getInt(key, 0), 1));
}

void Config::setRateGiftAvailable(bool val) { _setInt(keys::rateForGift, val ? 1 : 0); }
void Config::setRatedGift() { _setInt(keys::ratedForGiftbox, 1); }
bool Config::getRatedForGift() { return _getInt(keys::ratedForGiftbox, 0) == 1; }
// A gift already taken wins over the offer: after setRatedGift(), setRateGiftAvailable(true) no
// longer makes this true.
bool Config::getIsRateForGift() { return !getRatedForGift() && _getInt(keys::rateForGift, 0) == 1; }

void Config::setUserInfo(const std::string& userid, const std::string& username, const std::string& avatarURL,
                         const std::string& email) {
    KeyValueStore& s = _store();
    s.setString(keys::userId, userid);
    s.setString(keys::userName, username);
    s.setString(keys::userAvatarUrl, avatarURL);
    s.setString(keys::userEmail, email);
    // Set after the four strings, so the flag is raised only once the identity has been handed to
    // the store.
    isUserExist(true);
}

std::string Config::getUsername() { return _store().getString(keys::userName, kGuestName); }
std::string Config::getUserAvatarURL() { return _store().getString(keys::userAvatarUrl, kNoAvatar); }

// Passing false does not clear a flag set earlier.
void Config::isUserExist(bool v) {
    if (v) _setInt(keys::isUserExist, 1);
}

bool Config::needUpdateAvatar() { return _getInt(keys::needUpdateAvatar, 0) == 1; }
void Config::needUpdateAvatar(bool v) { _setInt(keys::needUpdateAvatar, v ? 1 : 0); }
bool Config::isShouldUpdate() { return _getInt(keys::isShouldUpdate, 0) == 1; }
void Config::isShouldUpdate(bool v) { _setInt(keys::isShouldUpdate, v ? 1 : 0); }

std::string Config::getCurrentCollection() {
    // An empty cache means not read yet, so the store is asked once and later calls return the
    // copy in memory.
    if (currentCollection.empty())
        currentCollection = _store().getString(keys::currentCollection, kDefaultCollection);
    return currentCollection;
}

void Config::setCurrentCollection(const std::string& cName) {
    // The cache has to change along with the store, or getCurrentCollection() would go on
    // returning the old name. Setting "" empties the cache, and the next read goes to the store
    // again.
    currentCollection = cName;
    _store().setString(keys::currentCollection, cName);
}

}  // namespace tw
