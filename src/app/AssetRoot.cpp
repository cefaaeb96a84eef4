#include "app/AssetRoot.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tw {
namespace {

std::string installedRoot() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    fs::path dir = exe.parent_path().parent_path() / "share" / "twinline" / "assets";
    // The scene folder marks a usable tree; a stray empty folder must not hide the fallback.
    if (!fs::is_directory(dir / "scenes", ec)) return {};
    return dir.string();
}

}  // namespace

std::string assetRoot() {
    if (const char* env = std::getenv("TWINLINE_ASSET_DIR"); env && *env) return env;
    static const std::string root = [] {
        std::string installed = installedRoot();
        return installed.empty() ? std::string(TWINLINE_SOURCE_ASSET_DIR) : installed;
    }();
    return root;
}

}  // namespace tw
