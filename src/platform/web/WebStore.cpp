/*
 * Keeps every key in memory, so reads never touch the disk, and saves the whole set again after a
 * change. The constructor picks the starting values from the file and the mirror by generation.
 * Changes then go through _write, which raises the generation, hands the text to the mirror and
 * replaces the file.
 */
#include "platform/web/WebStore.h"

#include <spdlog/spdlog.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/web/WebSaveSync.h"

namespace tw {
namespace {

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

WebStore::WebStore(std::string dir) : _path(dir + "/store.json") {
    auto fileText = readFile(_path);
    auto file = fileText ? decodeStoreFile(*fileText) : std::nullopt;
    if (fileText && !file) {
        spdlog::error("the save {} is unreadable; kept as {}.bad", _path, _path);
        // Moved aside because the next _write would otherwise replace it.
        std::rename(_path.c_str(), (_path + ".bad").c_str());
    }
    std::string mirrorText = getSaveMirror();
    auto mirror = mirrorText.empty() ? std::nullopt : decodeStoreFile(mirrorText);
    if (!mirrorText.empty() && !mirror) spdlog::warn("the save's mirror is unreadable; ignored");
    // With the file at 7 and the mirror at 9, the mirror's values load here and the write below
    // saves them as 10.
    if (auto v = newerStore(file, mirror)) _values = std::move(*v);
    // The mirror was newer (the tab closed before IndexedDB had the last write): catch up.
    if (mirror && (!file || mirror->generation > file->generation)) _write();
}

int32_t WebStore::getInt(const std::string& key, int32_t def) {
    auto it = _values.ints.find(key);
    return it == _values.ints.end() ? def : it->second;
}

std::string WebStore::getString(const std::string& key, const std::string& def) {
    auto it = _values.strings.find(key);
    return it == _values.strings.end() ? def : it->second;
}

void WebStore::setInt(const std::string& key, int32_t value) {
    // A key has one type: the other map's entry must go, or decodeStoreFile would refuse the whole
    // save.
    _values.strings.erase(key);
    _values.ints[key] = value;
    _write();
}

void WebStore::setString(const std::string& key, const std::string& value) {
    _values.ints.erase(key);
    _values.strings[key] = value;
    _write();
}

bool WebStore::hasKey(const std::string& key) { return _values.ints.count(key) || _values.strings.count(key); }

void WebStore::deleteKey(const std::string& key) {
    // A key that was not there costs no write.
    if (!_values.ints.erase(key) && !_values.strings.erase(key)) return;
    _write();
}

void WebStore::deleteAll() {
    _values.ints.clear();
    _values.strings.clear();
    _write();
}

void WebStore::_write() {
    ++_values.generation;
    const std::string text = encodeStoreFile(_values);
    putSaveMirror(text);
    const std::string tmp = _path + ".tmp";
    bool ok = false;
    if (std::FILE* f = std::fopen(tmp.c_str(), "wb")) {
        ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        // Buffered bytes may fail only at the close, and fclose stands first so that it runs even
        // after a short write.
        ok = std::fclose(f) == 0 && ok;
    }
    if (!ok || std::rename(tmp.c_str(), _path.c_str()) != 0) {
        spdlog::error("the save {} could not be written", _path);
        return;
    }
    requestSaveSync();
}

}  // namespace tw
