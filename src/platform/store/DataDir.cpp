/*
 * Chooses the save folder from ordered sources, the first usable one winning; it neither creates
 * nor checks the folder. The string overload gathers the real environment and passes it to the
 * pure overload.
 */
#include "platform/store/DataDir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace tw {

namespace {

// Unset and empty variables look the same to the callers, so an empty one falls through to the
// next source.
std::string envOrEmpty(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string homeDir() {
    std::string home = envOrEmpty("HOME");
    if (!home.empty()) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

}  // namespace

std::optional<std::filesystem::path> resolveDataDir(const DataDirSources& s) {
    // The flag and TWINLINE_DATA_DIR name the folder itself; only the shared locations below get
    // "twinline" appended.
    if (!s.flag.empty()) return std::filesystem::path(s.flag);
    if (!s.twinlineEnv.empty()) return std::filesystem::path(s.twinlineEnv);
    if (!s.xdgDataHome.empty() && std::filesystem::path(s.xdgDataHome).is_absolute())
        return std::filesystem::path(s.xdgDataHome) / "twinline";
    if (!s.home.empty()) return std::filesystem::path(s.home) / ".local" / "share" / "twinline";
    return std::nullopt;
}

std::optional<std::filesystem::path> resolveDataDir(const std::string& flagValue) {
    return resolveDataDir(
        DataDirSources{flagValue, envOrEmpty("TWINLINE_DATA_DIR"), envOrEmpty("XDG_DATA_HOME"), homeDir()});
}

}  // namespace tw
