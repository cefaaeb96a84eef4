#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace tw {

// Where the player's saves live. Precedence: the --data-dir flag, then
// TWINLINE_DATA_DIR, then $XDG_DATA_HOME/twinline, then ~/.local/share/twinline.
struct DataDirSources {
    std::string flag;         // empty when the flag was not given
    std::string twinlineEnv;  // TWINLINE_DATA_DIR
    std::string xdgDataHome;  // XDG_DATA_HOME
    std::string home;         // HOME
};

// Pure resolution over the given sources; nullopt when none applies (no HOME).
// XDG_DATA_HOME is ignored unless absolute, as the XDG base-directory rules say.
std::optional<std::filesystem::path> resolveDataDir(const DataDirSources& sources);

// The same over the real environment (HOME falls back to the password database).
std::optional<std::filesystem::path> resolveDataDir(const std::string& flagValue);

}  // namespace tw
