#include "platform/resources/FileAssetSource.h"

#include <spdlog/spdlog.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tw {

FileAssetSource::FileAssetSource(std::string root) : _root(std::move(root)) {
    while (_root.size() > 1 && _root.back() == '/') _root.pop_back();
}

std::string FileAssetSource::describe(std::string_view path) const { return _root + "/" + std::string(path); }

std::optional<std::string> FileAssetSource::readText(std::string_view path) const {
    if (!isPlainRelativePath(path)) {
        spdlog::error("assets: '{}' is not a plain relative path; not read", path);
        return std::nullopt;
    }
    const std::filesystem::path file = describe(path);
    std::error_code ec;
    // A folder opens as a stream on Linux and reads as nothing: say "missing" instead.
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    // One read of the whole file: a character at a time is slow, most of all under the sanitizers.
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(text).str();
}

std::optional<std::vector<uint8_t>> FileAssetSource::readBytes(std::string_view path) const {
    auto text = readText(path);
    if (!text) return std::nullopt;
    return std::vector<uint8_t>(text->begin(), text->end());
}

}  // namespace tw
