#include "TitleFixture.h"
#include "lang/LangTestSupport.h"

namespace tw {

using nlohmann::json;

TEST_F(TitleFixture, LanguageButtonRelabelsTheTitleAtOnceAndIsKept) {
    twtest::ScopedEnv locale{"LC_ALL", "ko_KR.UTF-8"};
    startTitle();
    // The device says Korean; nothing is chosen yet, and the settings name the language shown.
    EXPECT_EQ(text("classicName"), "클래식");
    click("settingButton");
    EXPECT_EQ(text("txtLang"), "한국어");
    click("langButton");
    EXPECT_TRUE(visible("langOptionPanel"));
    EXPECT_FALSE(enabled("btnLangEn"));
    EXPECT_TRUE(enabled("btnLangFr"));
    sounds();

    click("btnLangFr");
    EXPECT_EQ(storeString("lang_code"), "fr");
    EXPECT_FALSE(visible("langOptionPanel"));
    EXPECT_TRUE(visible("settingPanel"));
    EXPECT_EQ(text("txtLang"), "Français");
    EXPECT_EQ(text("classicName"), "CLASSIQUE");
    EXPECT_EQ(text("btnSettingClose"), "Fermer");
    EXPECT_EQ(text("toggle4"), "Super difficile");
    EXPECT_EQ(text("btnQuitExit"), "Quitter le jeu");  // hidden panels too
    EXPECT_TRUE(contains(sounds(), "touch"));

    click("langButton");
    EXPECT_FALSE(enabled("btnLangFr"));
    EXPECT_TRUE(enabled("btnLangEn"));
    // The back key closes the list on top, then the settings; the list does not come back.
    back();
    EXPECT_FALSE(visible("langOptionPanel"));
    EXPECT_TRUE(visible("settingPanel"));
    back();
    EXPECT_FALSE(visible("settingPanel"));
    click("settingButton");
    EXPECT_FALSE(visible("langOptionPanel"));

    // The next visit starts in French whatever the device says.
    send({{"cmd", "load"}, {"scene", "Title"}});
    advance(1);
    EXPECT_EQ(text("comfortableName"), "DÉTENTE");
    click("settingButton");
    EXPECT_EQ(text("txtLang"), "Français");
    EXPECT_FALSE(visible("langOptionPanel"));  // the list starts closed
}

TEST_F(TitleFixture, LevelPickerTitleIsInTheChosenLanguage) {
    startTitle();
    storeSet("lang_code", "vi");
    storeSet("game_difficulty", 4);
    send({{"cmd", "load"}, {"scene", "Title"}});
    advance(1);
    click("classicLevels");
    EXPECT_EQ(text("levelPickerTitle"), "CỔ ĐIỂN  ·  Siêu khó");
}

TEST_F(TitleFixture, SettingsNameAnUnknownStoredCodeEnglish) {
    startTitle();
    storeSet("lang_code", "ko");
    send({{"cmd", "load"}, {"scene", "Title"}});
    advance(1);
    click("settingButton");
    EXPECT_EQ(text("txtLang"), "English");
    EXPECT_EQ(text("classicName"), "CLASSIC");
}

}  // namespace tw
