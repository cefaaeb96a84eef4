/*
 * Keeps integers and strings in one map that lives as long as the object, with one typed value per
 * key.
 */
#pragma once
#include <map>
#include <string>
#include <variant>

#include "engine/KeyValueStore.h"

namespace tw {

// A key-value store in memory, for tests and for runs without a data directory.
class MemoryStore : public KeyValueStore {
public:
    int32_t getInt(const std::string& key, int32_t def = 0) override {
        auto it = _values.find(key);
        if (it == _values.end()) return def;
        // get_if gives null when the key holds a string, so a mismatch falls through to the
        // default where std::get would throw.
        if (auto* v = std::get_if<int32_t>(&it->second)) return *v;
        return def;
    }
    std::string getString(const std::string& key, const std::string& def = "") override {
        auto it = _values.find(key);
        if (it == _values.end()) return def;
        if (auto* v = std::get_if<std::string>(&it->second)) return *v;
        return def;
    }
    // Replaces the old value whatever its type: after this, getString on the same key answers its
    // default.
    void setInt(const std::string& key, int32_t value) override { _values[key] = value; }
    void setString(const std::string& key, const std::string& value) override { _values[key] = value; }
    // True for either type, so getInt may still answer its default for a key that exists.
    bool hasKey(const std::string& key) override { return _values.count(key) != 0; }
    void deleteKey(const std::string& key) override { _values.erase(key); }
    void deleteAll() override { _values.clear(); }

private:
    std::map<std::string, std::variant<int32_t, std::string>> _values;
};

}  // namespace tw
