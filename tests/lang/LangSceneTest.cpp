#include <gtest/gtest.h>

#include <optional>

#include "LangTestSupport.h"
#include "engine/DrawList.h"
#include "engine/Driver.h"
#include "engine/Engine.h"
#include "engine/Interfaces.h"
#include "engine/LaunchOptions.h"
#include "engine/MemoryStore.h"
#include "engine/Services.h"
#include "lang/Lang.h"
#include "lang/LangButton.h"
#include "lang/LanguagePanelGUI.h"
#include "lang/LanguagePanelHost.h"
#include "platform/device/DesktopDevice.h"
#include "platform/resources/FileAssetSource.h"

namespace {

// Bound labels of every kind, an unbound one, and the language panel with its five buttons.
const char* kScene = R"({
  "name": "LangScene",
  "objects": [
    { "name": "Lang", "kind": "empty", "controller": "Lang" },
    { "name": "txtStart", "kind": "label", "strKey": "start" },
    { "name": "btnBattle", "kind": "button", "strKey": "battle" },
    { "name": "inUser", "kind": "input", "strKey": "username_dot" },
    { "name": "txtFixed", "kind": "label", "text": "fixed" },
    { "name": "langPanel", "kind": "panel", "active": false, "controller": "LanguagePanelGUI", "children": [
      { "name": "btnEn", "kind": "button", "controller": "LangButton", "props": { "languageCodeSelect": "en" } },
      { "name": "btnVi", "kind": "button", "controller": "LangButton", "props": { "languageCodeSelect": "vi" } },
      { "name": "btnKr", "kind": "button", "controller": "LangButton", "props": { "languageCodeSelect": "kr" } },
      { "name": "btnEs", "kind": "button", "controller": "LangButton", "props": { "languageCodeSelect": "es" } },
      { "name": "btnFr", "kind": "button", "controller": "LangButton", "props": { "languageCodeSelect": "fr" } },
      { "name": "btnClose", "kind": "button", "strKey": "close", "onClick": "LanguagePanelGUI.ClickCloseMe" }
    ] },
    { "name": "Lang2", "kind": "empty", "controller": "Lang" }
  ]
})";

class LangSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        twtest::writeFile(sceneDir.path / "LangScene.json", kScene);
        tw::Services::store = &store;
        tw::Services::device = &device;
        tw::LaunchOptions::language.clear();
        host.emplace(&counter);
    }
    void TearDown() override {
        host.reset();
        tw::LaunchOptions::language.clear();
        tw::Services::store = nullptr;
        tw::Services::device = nullptr;
    }
    void load() {
        std::string error;
        ASSERT_TRUE(engine.loadSceneNow("LangScene", error)) << error;
        engine.step(1.f / 60);
    }
    std::string text(const char* name) { return engine.scene().find(name)->text(); }
    bool enabled(const char* name) { return engine.scene().find(name)->interactable(); }

    twtest::TempDir sceneDir, dataDir;
    twtest::ScopedEnv locale{"LC_ALL", "ko_KR.UTF-8"};
    tw::MemoryStore store;
    tw::DesktopDevice device{dataDir.str()};
    tw::NullRenderer renderer;
    tw::RecordingAudio audio;
    tw::Engine engine{tw::EngineConfig{std::make_shared<tw::FileAssetSource>(sceneDir.str())}, renderer, audio};
    int touches = 0, chosen = 0;
    // Counts in place of the settings panel that holds the language panel in the game.
    struct Counter : tw::LanguagePanelHost {
        int &touches, &chosen;
        Counter(int& t, int& c) : touches(t), chosen(c) {}
        void playLanguagePanelSound() override { ++touches; }
        void onLanguageChosen() override { ++chosen; }
    } counter{touches, chosen};
    std::optional<tw::Provided<tw::LanguagePanelHost>> host;
};

}  // namespace

TEST_F(LangSceneTest, BoundLabelsShowTheDeviceLanguageAtStart) {
    load();
    ASSERT_NE(tw::Lang::instance, nullptr);
    EXPECT_EQ(tw::Lang::instance, engine.scene().find("Lang")->controller<tw::Lang>());
    // The second service destroyed itself at the end of its first frame.
    EXPECT_EQ(engine.scene().find("Lang2"), nullptr);
    EXPECT_EQ(text("txtStart"), "스타트");
    EXPECT_EQ(text("btnBattle"), "전투");
    // For an input field the bound key fills the placeholder, and the text the user would type
    // stays empty.
    EXPECT_EQ(engine.scene().find("inUser")->placeholder(), "사용자 이름...");
    EXPECT_EQ(text("inUser"), "");
    EXPECT_EQ(text("txtFixed"), "fixed");
    // Showing the device language doesn't count as a choice, so nothing is stored.
    EXPECT_FALSE(store.hasKey("lang_code"));
}

TEST_F(LangSceneTest, LanguageButtonSwitchesStoresAndClosesThePanel) {
    load();
    tw::Node* panel = engine.scene().find("langPanel");
    // The panel starts inactive. The buttons work out which of them is current after it is shown,
    // so their state is read only after a step.
    panel->setActive(true);
    engine.step(1.f / 60);
    // Nothing chosen yet: the current code is the default, so English is greyed out,
    // though the texts are Korean.
    EXPECT_FALSE(enabled("btnEn"));
    EXPECT_TRUE(enabled("btnKr"));
    EXPECT_TRUE(enabled("btnFr"));

    engine.scene().find("btnFr")->click();
    // No frame is stepped after the click: storing the code, changing the texts and closing the
    // panel all happen within it.
    EXPECT_EQ(store.getString("lang_code"), "fr");
    EXPECT_EQ(text("txtStart"), "COMMENCER");
    EXPECT_EQ(text("btnClose"), "Fermer");
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(touches, 2);  // the button's own sound and the panel's close sound
    EXPECT_EQ(chosen, 1);

    panel->setActive(true);
    engine.step(1.f / 60);
    EXPECT_FALSE(enabled("btnFr"));
    EXPECT_TRUE(enabled("btnEn"));

    // The close control is bound by name in the scene.
    engine.scene().find("btnClose")->click();
    EXPECT_FALSE(panel->activeSelf());
    // Closing without a choice adds one sound, from 2 to 3, where a language button adds two.
    EXPECT_EQ(touches, 3);

    // Hidden by other code (the back key) for a while, then shown: refreshed again.
    panel->setActive(true);
    engine.step(1.f / 60);
    panel->setActive(false);
    engine.step(1.f / 60);
    // Written straight to the store, past the buttons, so btnVi can be greyed out only if the
    // panel reads the code again when shown.
    store.setString("lang_code", "vi");
    panel->setActive(true);
    engine.step(1.f / 60);
    EXPECT_FALSE(enabled("btnVi"));
    EXPECT_TRUE(enabled("btnFr"));
    // Puts the French choice back; the load below would otherwise start in Vietnamese.
    store.setString("lang_code", "fr");

    // The next scene starts in French whatever the device says.
    load();
    EXPECT_EQ(text("txtStart"), "COMMENCER");
}

// A language given at launch (--lang) shows first, but a tapped button still wins at once.
TEST_F(LangSceneTest, LanguageButtonBeatsTheLaunchLanguage) {
    tw::LaunchOptions::language = "es";
    load();
    EXPECT_EQ(text("txtStart"), "INICIAR");
    engine.scene().find("langPanel")->setActive(true);
    engine.step(1.f / 60);
    engine.scene().find("btnFr")->click();
    EXPECT_EQ(store.getString("lang_code"), "fr");
    EXPECT_EQ(text("txtStart"), "COMMENCER");
    EXPECT_EQ(tw::Lang::instance->getLangCode(), "fr");
    // The test doesn't reset the launch language "es" before this second load, so French here
    // shows that the tapped choice also holds for the next scene.
    load();
    EXPECT_EQ(text("btnBattle"), "BATAILLE");
}

TEST_F(LangSceneTest, TextCommandOfTheDriverAnswersInTheSceneLanguage) {
    load();
    const auto& source = tw::Driver::textSource();
    // The source must be set before it is called; the loaded scene provides the language it
    // answers in.
    ASSERT_TRUE(source);
    EXPECT_EQ(source("level"), std::optional<std::string>("레벨"));
    EXPECT_EQ(tw::Lang::text("no_such_key"), "Unknown");
}
