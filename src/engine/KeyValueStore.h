#pragma once
#include <cstdint>
#include <string>

namespace tw {

// Persistent store of 32-bit integers and strings by key. A read names its
// default; a missing key (or a value of the other type) is never an error.
// A set call returns only once the value is durable.
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    virtual int32_t getInt(const std::string& key, int32_t def = 0) = 0;
    virtual std::string getString(const std::string& key, const std::string& def = "") = 0;
    virtual void setInt(const std::string& key, int32_t value) = 0;
    virtual void setString(const std::string& key, const std::string& value) = 0;
    virtual bool hasKey(const std::string& key) = 0;
    virtual void deleteKey(const std::string& key) = 0;
    virtual void deleteAll() = 0;
};

}  // namespace tw
