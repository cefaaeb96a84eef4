/*
 * Writes faulty scene files into a temporary folder, loads them through a newly made engine and
 * checks that the load fails with a message that helps to find the fault. Each table row gives the
 * text of Bad.json, an optional included file and up to three substrings of the expected message.
 * The parameterised test runs once per row and takes its name from the row's title. A separate
 * test covers a scene name that would lead out of the folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "EngineFixture.h"
#include "engine/SceneFile.h"
#include "platform/resources/FileAssetSource.h"

namespace tw {

namespace fs = std::filesystem;

struct SceneErrorCase {
    const char* title;
    // Null leaves Bad.json unwritten, which is how the row for a missing file is made.
    const char* mainFile;
    const char* includeFile;  // written as panels/p.json when not null
    // Unused places are null, and the test skips them.
    const char* expected[3];  // substrings of the message
};

// Adds GetParam() to the engine fixture. SetUp still builds the usual engine, which the test
// replaces with one that reads its own folder.
class SceneFileErrors : public EngineFixture, public ::testing::WithParamInterface<SceneErrorCase> {};

TEST_P(SceneFileErrors, NamesTheFileTheObjectAndTheFault) {
    const auto& c = GetParam();
    // The process id keeps test processes that run at the same time apart. Rows run in one process
    // share the folder name, so it is emptied first; a panels/p.json left by another row could
    // otherwise change the result.
    fs::path dir = fs::temp_directory_path() / ("tw_scene_err_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "panels");
    // The stream is a temporary that closes at the end of the statement, so the text is on file
    // before the engine reads it.
    if (c.mainFile) std::ofstream(dir / "Bad.json") << c.mainFile;
    if (c.includeFile) std::ofstream(dir / "panels" / "p.json") << c.includeFile;
    EngineConfig cfg;
    cfg.scenes = std::make_shared<FileAssetSource>(dir.string());
    // Ends the old engine before the new one is built. The assignment alone would construct the
    // second while the first was still alive, with both using the same renderer and audio.
    engine.reset();
    engine = std::make_unique<Engine>(cfg, renderer, audio);
    std::string error;
    EXPECT_FALSE(engine->loadSceneNow("Bad", error));
    for (const char* e : c.expected)
        if (e) {
            EXPECT_NE(error.find(e), std::string::npos) << c.title << ": " << error;
        }
    EXPECT_TRUE(engine->scene().roots().empty()) << "a failed load leaves no half scene";
    // The checks above are EXPECTs, which do not end the test, so the folder is removed even after
    // one of them fails.
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    All, SceneFileErrors,
    ::testing::Values(
        SceneErrorCase{"missing", nullptr, nullptr, {"Bad.json", "not found", nullptr}},
        SceneErrorCase{"bad json", "{ \"objects\": [ }", nullptr, {"Bad.json", "not valid JSON", nullptr}},
        SceneErrorCase{"number too large",
                       R"({"objects": [{"name": "x", "kind": "empty", "order": 1e400}]})",
                       nullptr,
                       {"Bad.json", "not valid JSON", "number overflow"}},
        SceneErrorCase{"name not a string",
                       R"({"objects": [{"name": 3, "kind": "empty"}]})",
                       nullptr,
                       {"Bad.json", "object '?'", "field 'name' must be a string"}},
        SceneErrorCase{"unknown kind",
                       R"({"objects":[{"name":"x","kind":"spritee"}]})",
                       nullptr,
                       {"Bad.json", "'x'", "unknown kind 'spritee'"}},
        SceneErrorCase{"unknown field",
                       R"({"objects":[{"name":"x","kind":"button","onclick":"A"}]})",
                       nullptr,
                       {"'x'", "unknown field 'onclick'", nullptr}},
        SceneErrorCase{"tall with a look field",
                       R"({"objects":[{"name":"x","kind":"image","tall":{"color":"#FFFFFFFF"}}]})",
                       nullptr,
                       {"'x'", "placement fields only", "'color'"}},
        SceneErrorCase{"tall with a bad size",
                       R"({"objects":[{"name":"x","kind":"image","tall":{"size":[1]}}]})",
                       nullptr,
                       {"'x'", "'tall.size'", "[x, y]"}},
        SceneErrorCase{"tall with a mirroring scale",
                       R"({"objects":[{"name":"x","kind":"image","tall":{"scale":-1}}]})",
                       nullptr,
                       {"'x'", "'tall.scale'", "above 0"}},
        SceneErrorCase{"bad tall reference",
                       R"({"tallReference":[0, 1280],"objects":[]})",
                       nullptr,
                       {"Bad.json", "tallReference", nullptr}},
        SceneErrorCase{"unknown controller",
                       R"({"objects":[{"name":"x","kind":"empty","controller":"Nope"}]})",
                       nullptr,
                       {"'x'", "unknown controller type 'Nope'", nullptr}},
        SceneErrorCase{"duplicate",
                       R"({"objects":[{"name":"x","kind":"empty"},{"name":"x","kind":"label"}]})",
                       nullptr,
                       {"'x'", "used twice", nullptr}},
        SceneErrorCase{"unknown parent",
                       R"({"objects":[{"name":"x","kind":"empty","parent":"nobody"}]})",
                       nullptr,
                       {"'x'", "parent 'nobody'", nullptr}},
        SceneErrorCase{"bad colour",
                       R"({"objects":[{"name":"x","kind":"image","color":"red"}]})",
                       nullptr,
                       {"'x'", "field 'color'", nullptr}},
        SceneErrorCase{"bad state",
                       R"({"objects":[{"name":"x","kind":"sprite","state":"Gone"}]})",
                       nullptr,
                       {"'x'", "state 'Gone'", nullptr}},
        SceneErrorCase{"unbound handler",
                       R"({"objects":[{"name":"btn","kind":"button","onClick":"ClickNowhere"}]})",
                       nullptr,
                       {"Bad.json", "'btn'", "handler 'ClickNowhere' is not bound"}},
        SceneErrorCase{"unbound handler in a template",
                       R"({"templates":{"T":{"kind":"button","onClick":"ClickGhost"}}})",
                       nullptr,
                       {"template", "ClickGhost", nullptr}},
        SceneErrorCase{"fault in an include",
                       R"({"include":["panels/p.json"]})",
                       R"({"objects":[{"name":"y","kind":"nope"}]})",
                       {"p.json", "'y'", "unknown kind"}},
        SceneErrorCase{"include cycle",
                       R"({"include":["panels/p.json"]})",
                       R"({"include":["panels/p.json"]})",
                       {"p.json", "cycle", nullptr}},
        SceneErrorCase{"include outside",
                       R"({"include":["../../etc/passwd"]})",
                       nullptr,
                       {"Bad.json", "inside the scene folder", nullptr}},
        SceneErrorCase{
            "parent cycle",
            R"({"objects":[{"name":"a","kind":"empty","parent":"b"},{"name":"b","kind":"empty","parent":"a"}]})",
            nullptr,
            {"Bad.json", "cycle", nullptr}}),
    [](const auto& info) {
        std::string n = info.param.title;
        // GoogleTest accepts only letters, digits and underscores here, so "bad json" becomes
        // "bad_json". Names must also be unique, so two titles may not differ in punctuation
        // alone. The cast is needed because isalnum is undefined for negative char values.
        for (auto& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(SceneFile, SceneNameMustBePlain) {
    SceneData d;
    std::string error;
    EXPECT_FALSE(readSceneData(FileAssetSource("/tmp"), "../x", d, error));
    // The message must speak of the name's form, which tells this refusal from a plain missing
    // file.
    EXPECT_NE(error.find("plain name"), std::string::npos);
}

}  // namespace tw
