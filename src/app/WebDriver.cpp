/*
 * Answers driver commands, one line of text each, against a game that is already running.
 * setWebDriveTarget() stores the target in g_target, and webDrive() handles "load" itself and
 * passes engine commands on to runEngineCommand().
 */
#include "app/WebDriver.h"

#include <nlohmann/json.hpp>

#include "app/DriverCommands.h"
#include "engine/Driver.h"
#include "engine/Engine.h"

namespace tw {
namespace {
WebDriveTarget g_target;
}  // namespace

void setWebDriveTarget(WebDriveTarget target) { g_target = std::move(target); }

std::string webDrive(const std::string& line) {
    using nlohmann::json;
    json answer = driverAnswer(line, [](const json& cmd) -> json {
        const std::string name = cmd["cmd"];
        if (!g_target.engine || !g_target.store) return Driver::error("the game has not started");
        Engine& engine = *g_target.engine;
        if (name == "load") {
            // After the current frame, as every scene change.
            engine.loadScene(cmd.at("scene").get<std::string>());
            // The scene change is still pending here, so the answer names the current scene, not
            // the requested one.
            return driverOk({{"scene", engine.currentSceneName()}});
        }
        if (!isEngineCommand(name))
            return Driver::error("unknown command '" + name +
                                 "' (the page keeps its own time: no start, advance, screenshot or quit)");
        return runEngineCommand(name, cmd, DriverTarget{engine, *g_target.store, [](int) {}, g_target.takeSounds});
    });
    // Invalid UTF-8 in an answer is replaced, where the default handler would throw.
    return answer.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace tw
