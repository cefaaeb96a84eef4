/*
 * Checks the progress that Config keeps in the store: rubies, experience, counters, weekly awards,
 * gift flags, user data and the chosen collection. The tests write through Config and read the
 * store, or write the store directly and read through Config, so both the keys and the rules for
 * odd values are covered. A missing key or a value of another type gives the default. A restart
 * takes reopenStore and then resetInMemoryState, because the collection is also cached in memory.
 */
#include <limits>

#include "state/ConfigFixture.h"
#include "state/ConfigKeys.h"

namespace tw {
namespace {

using test::ConfigTest;
// The upper end of the stored range; sums stop here instead of overflowing.
constexpr int kMax = std::numeric_limits<int32_t>::max();

TEST_F(ConfigTest, FreshInstallReadsTheDefaults) {
    EXPECT_EQ(Config::getRuby(), 30);
    EXPECT_EQ(Config::getExp(), 0);
    EXPECT_EQ(Config::levelExp(), 0);
    EXPECT_EQ(Config::calculateNextLevel(), 4);
    EXPECT_EQ(Config::getNumOfPlay(), 0);
    EXPECT_EQ(Config::numOfBattle() + Config::numOfWin() + Config::numOfLose(), 0);
    EXPECT_EQ(Config::weeklyCups() + Config::lifetimeCups() + Config::weeklyTmpCupsToSubmit(), 0);
    EXPECT_EQ(Config::getCurrentCollection(), "animal2");
    EXPECT_EQ(Config::getUsername(), "[ Guest ]");
    EXPECT_EQ(Config::getUserAvatarURL(), "0");
    EXPECT_FALSE(Config::getIsRateForGift());
    EXPECT_FALSE(Config::getRatedForGift());
    EXPECT_FALSE(Config::needUpdateAvatar());
    EXPECT_FALSE(Config::isShouldUpdate());
}

TEST_F(ConfigTest, ProgressSurvivesARestart) {
    Config::addRuby(15);
    Config::addExp(20);
    Config::addNumberOfPlay(2);
    Config::numOfWin(4);
    Config::weeklyTmpCupsToSubmit(6);
    Config::setCurrentCollection("fruit");
    Config::setUserInfo("u1", "Mai", "7", "mai@example.org");
    reopenStore();
    Config::resetInMemoryState();
    EXPECT_EQ(Config::getRuby(), 45);
    EXPECT_EQ(Config::exp(), 20);
    // The level is derived from the 20 experience points and not set by the test: the root of 20
    // is about 4.47, and half of that rounds down to 2.
    EXPECT_EQ(Config::levelExp(), 2);
    EXPECT_EQ(Config::getNumOfPlay(), 2);
    EXPECT_EQ(Config::numOfWin(), 4);
    EXPECT_EQ(Config::weeklyTmpCupsToSubmit(), 6);
    EXPECT_EQ(Config::getCurrentCollection(), "fruit");
    EXPECT_EQ(Config::getUsername(), "Mai");
    EXPECT_EQ(Config::getUserAvatarURL(), "7");
    EXPECT_EQ(store->getString(keys::userId), "u1");
    EXPECT_EQ(store->getString(keys::userEmail), "mai@example.org");
    // The test never sets this flag itself; setUserInfo marks the user as existing along with the
    // four values.
    EXPECT_EQ(store->getInt(keys::isUserExist), 1);
}

// Taking exactly what is there is allowed and leaves 0. Taking 5 from 4 is refused and leaves 4,
// so a shortage never takes a part of the amount.
TEST_F(ConfigTest, RemoveRubyRefusesAShortageAndChangesNothing) {
    struct Case {
        int have, take;
        bool ok;
        int left;
    };
    for (const Case c :
         {Case{5, 5, true, 0}, Case{4, 5, false, 4}, Case{30, 12, true, 18}, Case{0, 1, false, 0}}) {
        SCOPED_TRACE(std::to_string(c.have) + " - " + std::to_string(c.take));
        Config::setRuby(c.have);
        EXPECT_EQ(Config::removeRuby(c.take), c.ok);
        EXPECT_EQ(Config::getRuby(), c.left);
    }
}

TEST_F(ConfigTest, SumsStopAtTheEndsOfTheStoredRange) {
    // Adding 100 to a total 5 below the maximum would overflow 32 bits, so the sum stays at the
    // maximum. The lower end works the same way: 3 above the minimum, less 10, gives the minimum.
    Config::setRuby(kMax - 5);
    Config::addRuby(100);
    EXPECT_EQ(Config::getRuby(), kMax);
    Config::setExp(std::numeric_limits<int32_t>::min() + 3);
    Config::addExp(-10);  // battle losses take experience away
    EXPECT_EQ(Config::getExp(), std::numeric_limits<int32_t>::min());
    Config::setRuby(-10);  // stored unchanged, nothing validates a write
    EXPECT_EQ(Config::getRuby(), -10);
    // A negative balance counts as a shortage, so even 1 ruby cannot be taken from -10.
    EXPECT_FALSE(Config::removeRuby(1));
}

// The cases fit level = half the square root of exp, rounded down, and next = (2 * (level + 1))
// squared. For exp 35 the root is about 5.9, so the level is 2 and the next threshold 6 * 6 = 36.
// Negative experience counts as level 0, and at the top 46342 squared exceeds 32 bits, so the
// threshold is held at the maximum.
TEST_F(ConfigTest, PlayerLevelFromExperience) {
    struct Case {
        int exp, level, next;
    };
    const Case cases[] = {
        {0, 0, 4},
        {3, 0, 4},
        {4, 1, 16},
        {15, 1, 16},
        {16, 2, 36},
        {35, 2, 36},
        {36, 3, 64},
        {63, 3, 64},
        {400, 10, 484},
        // The square root is taken in single precision: 399999999 becomes 4e8 as a float,
        // so it already counts as level 10000 (exact arithmetic would say 9999).
        {399'999'999, 10000, 400'080'004},
        {-50, 0, 4},
        // Top of the range: the next threshold no longer fits in 32 bits.
        {kMax, 23170, kMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("exp " + std::to_string(c.exp));
        // With an argument exp replaces the total instead of adding to it, so a case does not
        // depend on the one before.
        Config::exp(c.exp);
        EXPECT_EQ(Config::levelExp(), c.level);
        EXPECT_EQ(Config::calculateNextLevel(), c.next);
    }
}

TEST_F(ConfigTest, WeeklyAwardsCountUnderTheBandOfTheRank) {
    // The number in a key is the last rank before its band: ranks 4 to 10 count under 3, 11 to 20
    // under 10, and everything above 50 under 50. Rank 1 and anything below it, even a negative
    // rank, count under 0.
    const std::pair<int, const char*> bands[] = {
        {-3, "weekly_award_0"},  {0, "weekly_award_0"},   {1, "weekly_award_0"},   {2, "weekly_award_1"},
        {3, "weekly_award_1"},   {4, "weekly_award_3"},   {10, "weekly_award_3"},  {11, "weekly_award_10"},
        {20, "weekly_award_10"}, {21, "weekly_award_20"}, {50, "weekly_award_20"}, {51, "weekly_award_50"},
    };
    for (const auto& [rank, key] : bands) EXPECT_EQ(Config::weeklyAwardKey(rank), key) << rank;

    Config::addWeeklyCupsAward(1);
    Config::addWeeklyCupsAward(1);
    Config::addWeeklyCupsAward(3);
    Config::addWeeklyCupsAward(51);
    EXPECT_EQ(store->getInt("weekly_award_0"), 2);
    EXPECT_EQ(Config::getWeeklyCupsAward(1), 2);
    EXPECT_EQ(Config::getWeeklyCupsAward(2), 1);  // same band as 3
    EXPECT_EQ(Config::getWeeklyCupsAward(4), 0);
    // The last band has no upper end, so rank 1000 reads the award that was added for rank 51.
    EXPECT_EQ(Config::getWeeklyCupsAward(1000), 1);
}

TEST_F(ConfigTest, RateGiftIsOnOfferUntilTaken) {
    EXPECT_FALSE(Config::getIsRateForGift());
    Config::setRateGiftAvailable(true);
    EXPECT_TRUE(Config::getIsRateForGift());
    EXPECT_EQ(store->getInt(keys::rateForGift), 1);
    Config::setRatedGift();
    EXPECT_TRUE(Config::getRatedForGift());
    // The offer reads false once the gift is taken, with no call to setRateGiftAvailable(false) in
    // between.
    EXPECT_FALSE(Config::getIsRateForGift());
    Config::setRateGiftAvailable(false);
    // The default of -1 tells a stored 0 from a missing key, which would otherwise both read as 0.
    EXPECT_EQ(store->getInt(keys::rateForGift, -1), 0);
}

TEST_F(ConfigTest, FlagsReadTrueOnlyForOne) {
    // 2 and -1 are here because the flags are compared with 1 and not merely tested for being
    // non-zero.
    for (int stored : {1, 0, 2, -1}) {
        store->setInt(keys::needUpdateAvatar, stored);
        store->setInt(keys::isShouldUpdate, stored);
        store->setInt(keys::ratedForGiftbox, stored);
        EXPECT_EQ(Config::needUpdateAvatar(), stored == 1) << stored;
        EXPECT_EQ(Config::isShouldUpdate(), stored == 1) << stored;
        EXPECT_EQ(Config::getRatedForGift(), stored == 1) << stored;
    }
    Config::needUpdateAvatar(true);
    Config::isShouldUpdate(false);
    EXPECT_EQ(store->getInt(keys::needUpdateAvatar), 1);
    EXPECT_EQ(store->getInt(keys::isShouldUpdate, -1), 0);
    // false writes nothing
    Config::isUserExist(false);
    // The key was never written in this test, so its absence shows that the call stored nothing,
    // while isShouldUpdate(false) above stored a 0.
    EXPECT_FALSE(store->hasKey(keys::isUserExist));
}

TEST_F(ConfigTest, ValuesOfTheWrongTypeReadAsDefaults) {
    // The text "999" is not converted to a number, so the ruby count reads as its default of 30.
    store->setString(keys::rubyTotal, "999");
    store->setString(keys::expTotal, "x");
    store->setInt(keys::currentCollection, 3);
    store->setInt(keys::userName, 5);
    store->setString(keys::rateForGift, "1");
    EXPECT_EQ(Config::getRuby(), 30);
    EXPECT_EQ(Config::levelExp(), 0);
    EXPECT_EQ(Config::getCurrentCollection(), "animal2");
    EXPECT_EQ(Config::getUsername(), "[ Guest ]");
    EXPECT_FALSE(Config::getIsRateForGift());
    // A write puts the right type back.
    Config::addRuby(1);
    // The sum starts from the default, 30 + 1, and not from the text that was stored.
    EXPECT_EQ(Config::getRuby(), 31);
}

TEST_F(ConfigTest, LogoutWipeBringsBackDefaultsButKeepsTheCollectionInUse) {
    Config::setRuby(45);
    Config::exp(300);
    Config::numOfBattle(3);
    Config::setRatedGift();
    Config::setCurrentCollection("sea");
    Config::setUserInfo("u9", "Lan", "http://avatars.example/9.png", "lan@example.org");
    store->setString("lang_code", "vi");

    // The wipe also removes keys that Config did not write here, such as lang_code. Values read
    // from the store are back at their defaults at once, without a reset.
    store->deleteAll();  // what logging out does to the store
    EXPECT_EQ(Config::getRuby(), 30);
    EXPECT_EQ(Config::exp(), 0);
    EXPECT_EQ(Config::numOfBattle(), 0);
    EXPECT_FALSE(Config::getRatedForGift());
    EXPECT_EQ(store->getString("lang_code", "none"), "none");
    EXPECT_EQ(Config::getCurrentCollection(), "sea");  // cached for the run

    // The guest's data is written like any other user's, with the same name and avatar that an
    // empty store gives.
    Config::setUserInfo("", "[ Guest ]", "0", "unknown");
    EXPECT_EQ(Config::getUsername(), "[ Guest ]");
    EXPECT_EQ(Config::getUserAvatarURL(), "0");

    // After a restart the wiped key gives the default collection.
    Config::resetInMemoryState();
    EXPECT_EQ(Config::getCurrentCollection(), "animal2");
}

TEST_F(ConfigTest, CollectionIsReadFromTheStoreOnlyOnce) {
    store->setString(keys::currentCollection, "sweets");
    EXPECT_EQ(Config::getCurrentCollection(), "sweets");
    // The first read filled the cache, so this write to the store stays unseen until the cache is
    // reset. A change meant for the running game has to go through setCurrentCollection.
    store->setString(keys::currentCollection, "fruit");  // changed behind Config's back
    EXPECT_EQ(Config::getCurrentCollection(), "sweets");
    Config::setCurrentCollection("sea");
    // The setter updates the cached field and the store together, so the two agree again after the
    // direct write.
    EXPECT_EQ(Config::currentCollection, "sea");
    EXPECT_EQ(store->getString(keys::currentCollection), "sea");
}

}  // namespace
}  // namespace tw
