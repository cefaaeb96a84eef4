#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "engine/KeyValueStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tw {

// How far a returned set survives. ProcessCrash (WAL, synchronous=NORMAL): a
// crash or kill of the game never loses an acknowledged write; a power cut
// may lose the last few, never corrupts. PowerLoss (synchronous=FULL) also
// fsyncs every commit.
enum class StoreDurability { ProcessCrash, PowerLoss };

struct StoreOptions {
    StoreDurability durability = StoreDurability::ProcessCrash;
    // How long a call waits for another connection's write lock before failing.
    int busyTimeoutMs = 2000;
};

// The key-value store in one SQLite file. Values keep the type they were
// written with; a read of the other type returns the caller's default.
class SqliteStore final : public KeyValueStore {
public:
    // Outcome of opening one file, before any quarantine decision.
    enum class OpenStatus { Ok, Damaged, Failed };
    struct OpenAttempt {
        std::unique_ptr<SqliteStore> store;
        OpenStatus status = OpenStatus::Failed;
        std::string detail;  // SQLite's message when not Ok
    };

    // Damaged: not a database, corrupt, or not a store of this game: safe to
    // move aside. Failed: cannot be used at all (no access, locked, I/O).
    static OpenAttempt open(const std::filesystem::path& file, const StoreOptions& options = {});

    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    int32_t getInt(const std::string& key, int32_t def = 0) override;
    std::string getString(const std::string& key, const std::string& def = "") override;
    void setInt(const std::string& key, int32_t value) override;
    void setString(const std::string& key, const std::string& value) override;
    bool hasKey(const std::string& key) override;
    void deleteKey(const std::string& key) override;
    void deleteAll() override;

    const std::filesystem::path& file() const { return _file; }

private:
    SqliteStore(sqlite3* db, std::filesystem::path file);
    bool _prepareAll();
    void _logFailure(const char* what, const std::string& key) const;

    sqlite3* _db = nullptr;
    std::filesystem::path _file;
    sqlite3_stmt* _get = nullptr;
    sqlite3_stmt* _set = nullptr;
    sqlite3_stmt* _del = nullptr;
    sqlite3_stmt* _delAll = nullptr;
};

}  // namespace tw
