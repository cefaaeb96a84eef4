/*
 * Holds the word tables in the source tree to a contract written down as constants. Each test
 * parses a table and compares it with the full English copy kept here, with a list of fixed
 * translations, or with the keys that may keep their English text. The other languages are
 * measured against that English copy and not against en.txt, so one damaged asset cannot hide
 * another. Adding, renaming or rewording a key means changing the asset files and these constants
 * together.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "LangTestSupport.h"
#include "lang/Languages.h"
#include "lang/WordTableFile.h"

namespace {

// Ends in a slash because table() appends the code and the extension directly: "fr" becomes
// assets/lang/fr.txt under the source directory.
const std::string kWordTables = std::string(TWINLINE_SOURCE_DIR) + "/assets/lang/";

// Reads and parses the file anew on every call and returns the result by value, so a test may
// change its copy without touching another's. Lines the parser rejects do not stop it here: they
// come back in problems, which the first two tests check.
tw::ParsedWordTable table(std::string_view code) {
    return tw::parseWordTable(twtest::readFile(kWordTables + std::string(code) + ".txt"));
}

// The English table, as every screen expects it.
const std::map<std::string, std::string> kEnglish = {
    {"start", "START"},
    {"share", "Share"},
    {"like", "Like"},
    {"gshare", "G+ Share"},
    {"rate", "Rate"},
    {"x_rubies", "{0} rubies"},
    {"free_ruby", "Free ruby"},
    {"share_for_10_rubies", "Share our game for 10 rubies"},
    {"like_facebook_10_rubies", "Like our facebook page for 10 rubies"},
    {"share_googleplus_10_rubies", "Share us on Google+ for 10 rubies"},
    {"rate_us_5_stars_10_rubies", "Rate our game for 10 rubies"},
    {"10_seconds_more", "Need more time?"},
    {"next_level", "Next Level"},
    {"welcome_to_our_free_place", "Welcome to our FREE PLACE!"},
    {"watch_video", "Watch Video"},
    {"5_rubies", "5 rubies"},
    {"try_again", "Try Again"},
    {"paused", "PAUSED"},
    {"your_score", "Your Score"},
    {"game_over", "GAME OVER!"},
    {"goal", "GOAL"},
    {"level", "Level"},
    {"you_won", "YOU WON!"},
    {"you_lost", "YOU LOST!"},
    {"thank_you", "Thank you!"},
    {"best_score", "Best Score"},
    {"classic", "CLASSIC"},
    {"comfortable", "COMFORTABLE"},
    {"challenges", "CHALLENGES"},
    {"easy", "Easy"},
    {"normal", "Normal"},
    {"hard", "Hard"},
    {"very_hard", "Very Hard"},
    {"super_hard", "Super Hard"},
    {"gift_intro_text", "You have a gift +30 FREE rubies.\nPlease rate and review our game to get it."},
    {"add_30_rubies", "+30 rubies"},
    {"thank_you_for_rubies", "Thank you very much!\nYou got +30 rubies"},
    {"select_collection", "SELECT COLLECTION"},
    {"level_cleared", "LEVEL CLEARED!"},
    {"level_bonus", "Level bonus"},
    {"difficulty_bonus", "Difficulty bonus"},
    {"time_bonus", "Time bonus"},
    {"level_fail", "LEVEL FAIL!"},
    {"restart_from_beginning", "Restart from beginning!"},
    {"account", "Account"},
    {"account_d", "Account: "},
    {"login", "Login"},
    {"register", "Register"},
    {"auto_matching", "AUTO MATCHING"},
    {"netowrk_not_found", "Network not found"},
    {"network_error_please_check", "Network error! Please check!"},
    {"username_must_5", "User name must greater or equal 5"},
    {"password_must_5", "Password must greater or equal 5"},
    {"sending_information", "Sending information"},
    {"invalid_email_address", "Invalid email address"},
    {"no_rank_round", "No rank"},
    {"your_rank_2dot", "Your rank: "},
    {"close", "Close"},
    {"logout", "LOGOUT"},
    {"username_dot", "Username..."},
    {"email_dot", "Email..."},
    {"password_dot", "Password..."},
    {"battle", "BATTLE"},
    {"use_current_data", "USE CURRENT DATA"},
    {"use_server_data", "USE SERVER DATA"},
    {"round_click_to_start_battle", "[ Click battle button below to start new battle ]"},
    {"survive_longer_you_win", "[*] Collect faster, you win!"},
    {"update_10_mins", "(*) Weekly Cups list update every 10 minutes."},
    {"no_rank_notice", "(*) Player cups < 50 will be [ No Ranking ]"},
    {"rank", "Rank"},
    {"loading_dot", "Loading..."},
    {"previous_week", "Previous Week"},
    {"previous_week_top", "Previous Week Top List"},
    {"legendary_top_list", "LEGENDARY TOP LIST"},
    {"legendary_detail", "[ The top #1 weekly cups will be in this list. ]"},
    {"information", "Information"},
    {"weekly_cups_information",
     "The weekly cups will be summarized on Sunday every week. The reward rubies will be added to Player "
     "account when Player visit the battle screen."},
    {"cups_d", "Cups: "},
    {"cups", "Cups"},
    {"your_cups", "Your cups"},
    {"weekly_top_reward", "WEEKLY TOP REWARD"},
    {"global_rank_round", "(Global Rank)"},
    {"rank_upper", "RANK"},
    {"username", "Username"},
    {"weekly_cups_reward", "Weekly Cups Reward"},
    {"weekly_cups_title", "WEEKLY CUPS"},
    {"my_awards_title", "YOUR WEEKLY AWARDS"},
    {"awards_upper", "AWARDS"},
    {"quit_game", "Quit Game"},
    {"you_pressed_the_quit_button", "Sorry to see you go :("},
    {"guest_name", "[ Guest ]"},
    {"are_you_sure", "Are you sure that you want to exit the game? :-("},
    {"choose_avatar", "Choose your avatar"},
    {"server_data_question", "This account has progress saved on the server.\nWhich progress do you want to keep?"},
    // Keeping progress: both copies in the choice box, the save before logout, an ended session.
    {"progress_on_server", "On the server"},
    {"progress_on_device", "On this device"},
    {"progress_summary", "{0} rubies, Lv.{1}"},
    {"progress_levels", "Classic {0}\nComfortable {1}\nChallenge {2}"},
    {"progress_rubies_only", "Levels not saved"},
    {"saving_progress", "Saving your progress..."},
    {"logout_unsaved_warning",
     "Your progress could not be saved to the server. If you log out now, the progress of this device since "
     "the last save is lost."},
    {"logout_anyway", "LOG OUT"},
    {"logout_cancel", "CANCEL"},
    {"session_ended", "Your session has ended. Please log in again."},
    // The rubies panel: short of rubies, and the ways to earn them.
    {"rubies_video", "Watch a video: +2"},
    {"rubies_short", "Not enough rubies: a hint costs 5. Earn more here:"},
    {"rubies_short_none", "Not enough rubies: a hint costs 5. More ways to earn rubies open as you play."},
    {"rubies_earn", "Earn more rubies:"},
    {"rubies_earn_none", "More ways to earn rubies open as you play."},
    // The battle lobby.
    {"lobby_history", "Last 10 battles"},
    {"lobby_weekly_cups", "Weekly Cups"},
    {"lobby_legends", "Legends"},
    {"lobby_my_awards", "My Awards"},
    {"lobby_rewards", "Weekly Rewards"},
    // The battle result panel.
    {"battle_lobby", "LOBBY"},
    {"battle_stopped_opponent", "Your opponent's play ended"},
    {"battle_stopped_left", "You left the battle"},
    {"battle_stopped_board", "You cleared the board"},
    {"previous_week_none", "No list yet: the first ranked week is not over"},
};

// One expected text, found by table code and key. The members point at string literals, so a row
// owns nothing.
struct Row {
    const char* code;
    const char* key;
    // Compared with the parsed text, so "\n" in a row means a real line break and not a backslash
    // followed by a letter.
    const char* text;
};

// Texts whose exact wording is fixed in every language.
const Row kFixedRows[] = {
    {"vi", "start", "BẮT ĐẦU"},
    {"kr", "start", "스타트"},
    {"es", "start", "INICIAR"},
    {"fr", "start", "COMMENCER"},
    {"vi", "level", "Màn"},
    {"kr", "level", "레벨"},
    {"es", "level", "Nivel"},
    {"fr", "level", "Niveau"},
    {"vi", "super_hard", "Siêu khó"},
    {"kr", "super_hard", "매우매우 어려움"},
    {"es", "super_hard", "Superdifícil"},
    {"fr", "super_hard", "Super difficile"},
    {"vi", "x_rubies", "{0} rubies"},
    {"kr", "x_rubies", "{0} 루비"},
    {"es", "x_rubies", "{0} rubís"},
    {"fr", "x_rubies", "{0} rubis"},
    {"vi", "your_rank_2dot", "Hạn của bạn: "},
    {"kr", "your_rank_2dot", "귀하의 순위: "},
    {"es", "your_rank_2dot", "Tu clasificación: "},
    {"fr", "your_rank_2dot", "Votre rang: "},
    {"vi", "battle", "ĐẤU PvP"},
    {"kr", "battle", "전투"},
    {"es", "battle", "BATALLA"},
    {"fr", "battle", "BATAILLE"},
    {"vi", "username_must_5", "User name phải từ 5 ký tự"},
    {"kr", "username_must_5", "사용자 이름은 5 이상이어야합니다."},
    {"es", "username_must_5", "El nombre de usuario debe ser mayor o igual a 5"},
    {"fr", "username_must_5", "L'identifiant doit contenir au moins 5 caractères"},
    {"vi", "guest_name", "[ Khách ]"},
    {"kr", "guest_name", "[ 손님 ]"},
    {"es", "guest_name", "[ Guest ]"},
    {"fr", "guest_name", "[ Guest ]"},
    {"fr", "gift_intro_text",
     "Vous avez un cadeau de +30\u00A0rubis GRATUITS.\nNotez et commentez notre jeu pour l'obtenir."},
    {"fr", "thank_you_for_rubies", "Merci beaucoup\u00A0!\nVous avez reçu +30\u00A0rubis"},
};

// Per language, the keys whose text is the English one; every other text is translated.
const std::map<std::string, std::set<std::string>> kSameAsEnglish = {
    {"vi", {"share", "like", "gshare", "rate", "x_rubies", "5_rubies", "add_30_rubies", "email_dot"}},
    {"kr",
     {"share", "like", "gshare", "rate", "share_for_10_rubies", "like_facebook_10_rubies",
      "share_googleplus_10_rubies", "rate_us_5_stars_10_rubies", "welcome_to_our_free_place", "watch_video",
      "5_rubies", "gift_intro_text", "add_30_rubies", "thank_you_for_rubies"}},
    {"es", {"normal", "guest_name"}},
    {"fr",
     {"share", "like", "gshare", "rate", "share_for_10_rubies", "like_facebook_10_rubies",
      "share_googleplus_10_rubies", "rate_us_5_stars_10_rubies", "normal", "information", "guest_name"}},
};

// Counts the places where part occurs in s without overlap. The progress_levels text "Classic
// {0}\nComfortable {1}\nChallenge {2}" gives 2 for "\n" and 1 for "{0}". The part must not be
// empty, because an empty one is found again at the same position and the loop would never end.
size_t count(const std::string& s, std::string_view part) {
    size_t n = 0;
    // The next search starts behind the part just found, so "aa" counts once in "aaa".
    for (size_t p = s.find(part); p != std::string::npos; p = s.find(part, p + part.size())) ++n;
    return n;
}

// True if the last bytes of s equal tail; an empty tail always matches. For "your_rank_2dot" the
// last four bytes are "2dot", so "_2dot" matches and "_dot" does not.
bool endsWith(const std::string& s, std::string_view tail) {
    // The length test has to come first: with a shorter s the unsigned subtraction would wrap to a
    // huge position and compare would throw.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// Equality is checked in three steps, the number of keys, every expected text and every key found,
// so that a failure names the key at fault and not just two different maps.
TEST(WordTables, EnglishIsExactlyTheExpectedTable) {
    auto en = table("en");
    EXPECT_TRUE(en.problems.empty());
    // Must run before the loop below, because operator[] adds an empty entry for a missing key and
    // would change the size being compared.
    EXPECT_EQ(en.words.size(), kEnglish.size());
    for (const auto& [key, text] : kEnglish) EXPECT_EQ(en.words[key], text) << key;
    // Entries that the loop above may have added are expected keys by definition, so they cannot
    // raise a false alarm here.
    for (const auto& [key, text] : en.words) EXPECT_TRUE(kEnglish.count(key)) << "unexpected key " << key;
}

// Checks both directions, since a misspelt key is one missing and one unknown key at once. Only
// the keys matter in this test, not the texts.
TEST(WordTables, EveryTableHasEveryEnglishKeyAndNoOther) {
    // Driven by the application's own list of languages, so a language added there needs a
    // complete table before this passes.
    for (const auto& lang : tw::kLanguages) {
        SCOPED_TRACE(std::string(lang.code));
        auto t = table(lang.code);
        // Each problem becomes a failure of its own with its line number, and the test goes on, so
        // one run lists all of them.
        for (const auto& p : t.problems) ADD_FAILURE() << "line " << p.line << ": " << p.message;
        // count() leaves the map unchanged. With operator[] a missing key would be added by the
        // very lookup that looks for it.
        for (const auto& [key, text] : kEnglish) EXPECT_TRUE(t.words.count(key)) << "missing " << key;
        for (const auto& [key, text] : t.words) EXPECT_TRUE(kEnglish.count(key)) << "unknown " << key;
    }
}

TEST(WordTables, FixedRowsAreWordForWord) {
    // The table is parsed again for each row and lives as a temporary until the comparison is
    // done. A missing key reads as an empty text, so it fails against its row with the code and
    // the key in the message.
    for (const auto& row : kFixedRows)
        EXPECT_EQ(table(row.code).words[row.key], row.text) << row.code << " " << row.key;
}

// Compares whole sets, so it fails in both directions: when a translated text falls back to
// English, and when a listed key gets a translation but stays on the list. For Spanish just
// "Normal" and "[ Guest ]" may match. English is not in the map, as every one of its keys would
// match itself.
TEST(WordTables, OnlyTheAgreedRowsKeepTheEnglishText) {
    for (const auto& [code, same] : kSameAsEnglish) {
        auto t = table(code);
        std::set<std::string> actual;
        // Relies on the table having no key beyond the English ones, because at() throws for an
        // unknown key and ends the test there.
        for (const auto& [key, text] : t.words)
            if (text == kEnglish.at(key)) actual.insert(key);
        // A failure prints both sets, which shows the keys to translate or to take off the list.
        EXPECT_EQ(actual, same) << code;
    }
}

// Callers append values, fill {0} and expect the same number of lines in every language.
TEST(WordTables, TranslationsKeepPlaceholdersLineBreaksAndEndings) {
    // English runs through the same checks, so the rules for endings also bind the expected table
    // itself.
    for (const auto& lang : tw::kLanguages) {
        auto t = table(lang.code);
        for (const auto& [key, en] : kEnglish) {
            // A missing key gives an empty text here, which then fails any count or ending the
            // English text or the key asks for.
            const std::string& text = t.words[key];
            SCOPED_TRACE(std::string(lang.code) + " " + key);
            // A translation may move {0} within the sentence but not drop or repeat it, because
            // the caller fills in the same value for every language.
            EXPECT_EQ(count(text, "{0}"), count(en, "{0}"));
            // The count has to match exactly: server_data_question has one line break in English,
            // so each translation needs one too.
            EXPECT_EQ(count(text, "\n"), count(en, "\n"));
            // Only the two French rows checked word for word carry no-break spaces.
            if (std::string(lang.code) != "fr" ||
                (key != "gift_intro_text" && key != "thank_you_for_rubies")) {
                // In UTF-8 this character is the two bytes C2 A0. It looks like a plain space on
                // screen, yet the check for a trailing space below would not notice it.
                EXPECT_EQ(count(text, "\u00A0"), 0u);
            }
            // The end of the key tells how the text must end. "_d" and "_2dot" mark labels that
            // get a value appended, so "Cups: " followed by 12 reads "Cups: 12", and a lost space
            // would join the two. "_dot" marks texts that trail off, such as "Loading...". Every
            // other text must not end in a space. The order of the branches does not matter, since
            // no key can end in both "_2dot" and "_dot".
            if (endsWith(key, "_d") || endsWith(key, "_2dot"))
                EXPECT_TRUE(endsWith(text, ": "));
            else if (endsWith(key, "_dot"))
                EXPECT_TRUE(endsWith(text, "..."));
            else
                EXPECT_FALSE(endsWith(text, " "));
        }
    }
}
