#pragma once
#include <string>

#include "engine/KeyValueStore.h"
#include "platform/web/common/StoreFile.h"

namespace tw {

// The store in the browser: all keys in one JSON file in the save folder (IndexedDB), written
// to a temporary file and renamed, then copied to IndexedDB; the same text goes to the
// localStorage mirror before a setter returns. At start the newer of file and mirror wins.
class WebStore : public KeyValueStore {
public:
    explicit WebStore(std::string dir);

    int32_t getInt(const std::string& key, int32_t def = 0) override;
    std::string getString(const std::string& key, const std::string& def = "") override;
    void setInt(const std::string& key, int32_t value) override;
    void setString(const std::string& key, const std::string& value) override;
    bool hasKey(const std::string& key) override;
    void deleteKey(const std::string& key) override;
    void deleteAll() override;

private:
    void _write();

    std::string _path;
    StoreValues _values;
};

}  // namespace tw
