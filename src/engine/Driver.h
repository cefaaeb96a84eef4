#pragma once
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/Math.h"

namespace tw {

// Hooks through which game modules extend the automation driver without touching it.
// Register from a static initialiser or a controller; everything runs on the main thread.
class Driver {
public:
    // Adds a field to the answer of {"cmd":"state"}; a null answer leaves the field out
    // (e.g. "board" while no board exists).
    using StateProvider = std::function<nlohmann::json()>;
    static void addStateProvider(const std::string& field, StateProvider fn);
    // Adds a command. The answer gets "ok": true unless it already says "ok" (use error()).
    using Command = std::function<nlohmann::json(const nlohmann::json& request)>;
    static void addCommand(const std::string& name, Command fn);
    static nlohmann::json error(const std::string& message) { return {{"ok", false}, {"error", message}}; }

    // {"cmd":"tapCell"}: the world point of the tile standing for a cell, if one exists.
    using CellLocator = std::function<std::optional<Vec2>(int row, int col)>;
    static void setCellLocator(CellLocator fn);
    // {"cmd":"text"}: the current language's text for a key.
    using TextSource = std::function<std::optional<std::string>(const std::string& key)>;
    static void setTextSource(TextSource fn);

    // App side.
    static const std::map<std::string, StateProvider>& stateProviders();
    static const std::map<std::string, Command>& commands();
    static const CellLocator& cellLocator();
    static const TextSource& textSource();
};

}  // namespace tw
