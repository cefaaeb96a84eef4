/*
 * Checks how a language is chosen at start-up, switched later and read by key, using the word
 * tables in the source tree. The fixture swaps a memory store and a desktop device into the global
 * service pointers and sets LC_ALL, which stands for the device language. A test then drives a
 * LangService through _initLang() or setLanguage() and reads texts back. One test points the asset
 * source at a temporary directory with a damaged French table. The last test needs no fixture,
 * since it calls free functions only.
 */
#include <gtest/gtest.h>

#include <optional>

#include "LangTestSupport.h"
#include "engine/LaunchOptions.h"
#include "engine/MemoryStore.h"
#include "engine/Services.h"
#include "lang/LangService.h"
#include "lang/Languages.h"
#include "platform/device/DesktopDevice.h"
#include "platform/resources/FileAssetSource.h"

namespace {

const std::string kTableDir = std::string(TWINLINE_SOURCE_DIR) + "/assets/lang";

// The real tables and the real desktop device, whose language comes from LC_ALL.
class LangServiceTest : public ::testing::Test {
protected:
    // The old pointers are saved before they are replaced, so TearDown can put them back. The
    // launch language is cleared because it would beat every other source.
    void SetUp() override {
        _oldStore = tw::Services::store;
        _oldDevice = tw::Services::device;
        tw::Services::store = &store;
        tw::Services::device = &device;
        tw::LaunchOptions::language.clear();
        // A fixed English locale keeps tests that set none of their own independent of the machine
        // they run on.
        deviceLocale("en_US.UTF-8");
    }
    // Runs before the members are destroyed, so the globals stop pointing at store and device
    // while both still exist.
    void TearDown() override {
        tw::Services::store = _oldStore;
        tw::Services::device = _oldDevice;
        tw::LaunchOptions::language.clear();
    }
    // emplace destroys the previous ScopedEnv before it builds the next one, so two overrides of
    // LC_ALL never overlap.
    void deviceLocale(const std::string& locale) { _locale.emplace("LC_ALL", locale); }

    twtest::TempDir dataDir;
    tw::MemoryStore store;
    // Must stay below dataDir: members are built in declaration order and this initializer reads
    // dataDir.
    tw::DesktopDevice device{dataDir.str()};

private:
    tw::KeyValueStore* _oldStore = nullptr;
    tw::Device* _oldDevice = nullptr;
    std::optional<twtest::ScopedEnv> _locale;
};

}  // namespace

TEST_F(LangServiceTest, StartUpChoosesStoredThenDeviceThenDefault) {
    struct Case {
        const char* name;
        // nullopt leaves lang_code out of the store altogether.
        std::optional<std::string> stored;
        std::string locale;
        std::string defaultCode;
        // Empty means that no launch language was given.
        std::string launchLang;
        std::string langCode;  // getLangCode() afterwards
        std::string start;     // getText("start") afterwards
    };
    // Korean shows the difference between a code and a table: the device language ko leads to the
    // code kr. A stored "ko" is kept as the code but has no table, so "start" gives the English
    // START even on a Korean device.
    const Case cases[] = {
        {"korean device", std::nullopt, "ko_KR.UTF-8", "en", "", "kr", "스타트"},
        {"vietnamese device", std::nullopt, "vi_VN.UTF-8", "en", "", "vi", "BẮT ĐẦU"},
        {"stored beats device", "fr", "ko_KR.UTF-8", "en", "", "fr", "COMMENCER"},
        {"other device language", std::nullopt, "de_DE.UTF-8", "en", "", "en", "START"},
        {"scene default", std::nullopt, "de_DE.UTF-8", "es", "", "es", "INICIAR"},
        {"C locale is English", std::nullopt, "C", "fr", "", "en", "START"},
        {"stored ko is not Korean", "ko", "ko_KR.UTF-8", "en", "", "ko", "START"},
        {"stored unknown code", "xx", "fr_FR.UTF-8", "fr", "", "xx", "START"},
        {"launch flag beats all", "fr", "ko_KR.UTF-8", "en", "es", "es", "INICIAR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The store is shared by all rows; without this the "fr" of the third row would also
        // decide the fourth.
        store.deleteAll();
        if (c.stored) store.setString("lang_code", *c.stored);
        deviceLocale(c.locale);
        tw::LaunchOptions::language = c.launchLang;
        tw::LangService lang;
        // Has to be set before _initLang(), which makes the choice.
        lang.defaultLanguageCode = c.defaultCode;
        lang._initLang();
        EXPECT_EQ(lang.getLangCode(), c.langCode);
        EXPECT_EQ(lang.getText("start"), c.start);
        // The start-up choice never writes the store.
        EXPECT_EQ(store.hasKey("lang_code"), c.stored.has_value());
    }
}

TEST_F(LangServiceTest, CurrentCodeIsTheStoredChoiceNotTheDeviceLanguage) {
    deviceLocale("ko_KR.UTF-8");
    tw::LangService lang;
    lang._initLang();
    EXPECT_EQ(lang.getText("level"), "레벨");
    // Nothing is stored, so this answers with the default code although the texts on show are
    // Korean.
    EXPECT_EQ(lang.currentLanguageCode(), "en");

    lang.setCurrentLanguageCode("fr");
    EXPECT_EQ(store.getString("lang_code"), "fr");
    EXPECT_EQ(lang.currentLanguageCode(), "fr");
    EXPECT_EQ(lang.getText("level"), "레벨");  // writing the code alone changes no table

    // Running the choice again on the same service finds the stored "fr" and replaces the Korean
    // table.
    lang._initLang();
    EXPECT_EQ(lang.getText("level"), "Niveau");
    // Shares nothing with the first service but the store, so the choice outlives the service that
    // made it.
    tw::LangService nextScene;
    nextScene._initLang();
    EXPECT_EQ(nextScene.getText("level"), "Niveau");
}

TEST_F(LangServiceTest, WithoutStoreOrDeviceTheDefaultLanguageIsUsed) {
    // Null pointers are valid input here: the choice skips both sources, and currentLanguageCode()
    // answers with the default as well.
    tw::Services::store = nullptr;
    tw::Services::device = nullptr;
    tw::LangService lang;
    lang.defaultLanguageCode = "vi";
    lang._initLang();
    EXPECT_EQ(lang.getText("level"), "Màn");
    EXPECT_EQ(lang.currentLanguageCode(), "vi");
}

TEST_F(LangServiceTest, UnknownKeysAreUnknownInEveryLanguage) {
    tw::LangService lang;
    EXPECT_EQ(lang.getText("start"), "Unknown");  // no table before the first choice
    // "xx" has no table of its own, so its lookups depend on English alone and still have to end
    // in "Unknown".
    for (const char* code : {"en", "vi", "kr", "es", "fr", "xx"}) {
        lang.setLanguage(code);
        EXPECT_EQ(lang.getText("no_such_key"), "Unknown") << code;
        EXPECT_EQ(lang.getText("START"), "Unknown") << code;  // keys are case-sensitive
        EXPECT_EQ(lang.getText(""), "Unknown") << code;
    }
}

TEST_F(LangServiceTest, EnglishFallbackIsBuiltOncePerService) {
    tw::LangService lang;
    lang.setLanguage("fr");
    const tw::LangStore* english = lang._fallbackTable();
    ASSERT_NE(english, nullptr);
    // Choosing "en" as the current language must not replace the fallback table either. The list
    // ends on "fr" because the check after the loop reads a French text.
    for (const char* code : {"kr", "en", "vi", "fr"}) {
        lang.setLanguage(code);
        EXPECT_EQ(lang._fallbackTable(), english);
        EXPECT_EQ(lang.getLangCode(), code);
    }
    EXPECT_EQ(lang.getText("x_rubies"), "{0} rubis");
}

TEST_F(LangServiceTest, BrokenOrMissingLinesShowEnglishAndAreLogged) {
    twtest::TempDir dir;
    std::filesystem::create_directory(dir.path / "lang");
    // English is copied intact, since the damaged French keys are answered from it.
    std::filesystem::copy_file(kTableDir + "/en.txt", dir.path / "lang" / "en.txt");
    std::string fr = twtest::readFile(kTableDir + "/fr.txt");
    // Swaps one whole line of the French text. The search includes the line break before the
    // prefix, so it matches at a line start only, and the + 1 steps past that break. The prefix
    // must therefore exist and may not be on the first line. The closing line break stays, so an
    // empty replacement leaves a blank line and later line numbers do not move.
    auto replaceLine = [&](const std::string& prefix, const std::string& with) {
        size_t at = fr.find("\n" + prefix) + 1;
        fr.replace(at, fr.find('\n', at) - at, with);
    };
    replaceLine("level = ", "level = \"Niveau");    // no closing quote
    replaceLine("battle = ", "");                   // key missing
    replaceLine("close = ", "cloze = \"Fermer\"");  // misspelt key
    twtest::writeFile(dir.path / "lang" / "fr.txt", fr);
    tw::FileAssetSource assets(dir.str());
    tw::Services::assets = &assets;

    // Capturing starts before setLanguage(), so messages from loading the table are included.
    twtest::LogCapture log;
    tw::LangService lang;
    lang.setLanguage("fr");
    EXPECT_EQ(lang.getText("start"), "COMMENCER");
    EXPECT_EQ(lang.getText("level"), "Level");
    EXPECT_EQ(lang.getText("battle"), "BATTLE");
    EXPECT_EQ(lang.getText("close"), "Close");
    const std::string text = log.text();
    EXPECT_NE(text.find("fr.txt:"), std::string::npos) << text;
    // The misspelt line has to be reported from both sides: 'close' is missing and 'cloze' is
    // unknown.
    for (const char* key : {"'level'", "'battle'", "'close'", "'cloze'"})
        EXPECT_NE(text.find(key), std::string::npos) << key << " in " << text;
}

// Two mappings with different answers for unknown input: a display name falls back to "English",
// while a device language falls back to the code passed as second argument. Hence "ko" is named
// "English" although the device language "ko" maps to "kr".
TEST(Languages, NamesAndDeviceLanguages) {
    EXPECT_EQ(tw::languageDisplayName("vi"), "Tiếng Việt");
    EXPECT_EQ(tw::languageDisplayName("kr"), "한국어");
    EXPECT_EQ(tw::languageDisplayName("es"), "Español");
    EXPECT_EQ(tw::languageDisplayName("fr"), "Français");
    EXPECT_EQ(tw::languageDisplayName("ko"), "English");
    EXPECT_EQ(tw::langCodeForDeviceLanguage("ko", "en"), "kr");
    EXPECT_EQ(tw::langCodeForDeviceLanguage("Korean", "en"), "kr");
    EXPECT_EQ(tw::langCodeForDeviceLanguage("kr", "en"), "en");  // "kr" is no ISO language
    EXPECT_EQ(tw::langCodeForDeviceLanguage("de", "es"), "es");
}
