#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/store/SqliteStore.h"

namespace tw {

struct StoreOpenResult {
    std::unique_ptr<SqliteStore> store;  // null when the store cannot be used
    std::string error;                   // one line for the player when store is null
    // Damaged files moved aside before starting on defaults (main file first).
    std::vector<std::filesystem::path> quarantined;

    explicit operator bool() const { return store != nullptr; }
};

// Opens (creating the folder and file if needed) the store file in dataDir.
// A damaged file and its -wal/-shm companions are renamed to
// "<name>.corrupt-YYYYMMDD-HHMMSS" (+ "-wal"/"-shm"), logged, and a fresh store
// is started; nothing is ever deleted or overwritten. A store that cannot be
// opened at all (no access, a folder in its place, locked) yields error text.
StoreOpenResult openStoreOrExplain(const std::filesystem::path& dataDir, const StoreOptions& options = {});

// What the app calls at start: resolveDataDir(dataDirFlag) (flag, then
// TWINLINE_DATA_DIR, XDG_DATA_HOME, HOME), then openStoreOrExplain. On failure
// print result.error and exit non-zero.
StoreOpenResult openPlayerStore(const std::string& dataDirFlag, const StoreOptions& options = {});

// The file the store lives in, inside a data directory.
std::filesystem::path storeFile(const std::filesystem::path& dataDir);

}  // namespace tw
