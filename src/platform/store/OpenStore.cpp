/*
 * Opens the player's save database, moving a damaged one aside and starting afresh.
 * openPlayerStore finds the folder and hands it to openStoreOrExplain, which prepares it, tries to
 * open the file and, if it is reported damaged, calls quarantine before one more try. Failures
 * come back as text in the result with a null store.
 */
#include "platform/store/OpenStore.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <ctime>
#include <optional>
#include <system_error>

#include "platform/store/DataDir.h"

namespace tw {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "twinline.db";
// SQLite's write-ahead log and its shared-memory index. They belong to the database file of the
// same base name, so they must move together with it.
constexpr const char* kCompanions[] = {"-wal", "-shm"};

std::string localStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return fmt::format("{:04}{:02}{:02}-{:02}{:02}{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                       tm.tm_hour, tm.tm_min, tm.tm_sec);
}

// Tests the links themselves without following them, so even a dangling symlink counts as a taken
// name. A leftover companion blocks the name as well.
bool anyExists(const fs::path& base) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(base, ec))) return true;
    for (const char* c : kCompanions)
        if (fs::exists(fs::symlink_status(fs::path(base.string() + c), ec))) return true;
    return false;
}

// Renames the file and its companions to one free dated name. Never replaces
// an existing file: rename over a name that exists would destroy a copy.
bool quarantine(const fs::path& file, std::vector<fs::path>& moved, std::string& error) {
    const std::string stem = file.string() + ".corrupt-" + localStamp();
    fs::path target = stem;
    // Tries the plain stem first, then "-2" up to "-1000", for instance when two files are set
    // aside within the same second.
    for (int n = 2; anyExists(target); ++n) {
        if (n > 1000) {
            error = "no free name to move it aside";
            return false;
        }
        target = fmt::format("{}-{}", stem, n);
    }
    std::error_code ec;
    fs::rename(file, target, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    // Recorded before the companions are tried, so the caller's list names what was really moved
    // even if a later rename fails.
    moved.push_back(target);
    for (const char* c : kCompanions) {
        const fs::path from = file.string() + c;
        if (!fs::exists(fs::symlink_status(from, ec))) continue;
        const fs::path to = target.string() + c;
        fs::rename(from, to, ec);
        if (ec) {
            // A stale companion must not be replayed into the fresh file.
            error = fmt::format("{} could not be moved: {}", from.string(), ec.message());
            return false;
        }
        moved.push_back(to);
    }
    return true;
}

}  // namespace

fs::path storeFile(const fs::path& dataDir) { return dataDir / kFileName; }

StoreOpenResult openPlayerStore(const std::string& dataDirFlag, const StoreOptions& options) {
    const std::optional<fs::path> dir = resolveDataDir(dataDirFlag);
    if (!dir) {
        StoreOpenResult result;
        result.error =
            "Cannot find a folder for the saves: pass --data-dir, or set TWINLINE_DATA_DIR or HOME";
        return result;
    }
    return openStoreOrExplain(*dir, options);
}

StoreOpenResult openStoreOrExplain(const fs::path& dataDir, const StoreOptions& options) {
    StoreOpenResult result;
    std::error_code ec;
    // False without an error when the folder already exists, so the permissions of a folder the
    // player set up are left alone.
    const bool created = fs::create_directories(dataDir, ec);
    // The saves hold the account's e-mail and server answer: other local
    // users have no business reading them.
    if (created) fs::permissions(dataDir, fs::perms::owner_all, fs::perm_options::replace, ec);
    // ec may come from creating the folder or from restricting its permissions; either failure
    // refuses the folder.
    if (ec || !fs::is_directory(dataDir)) {
        result.error = fmt::format("Cannot use the save folder {}: {}", dataDir.string(),
                                   ec ? ec.message() : std::string("it is not a folder"));
        return result;
    }
    const fs::path file = storeFile(dataDir);
    // Links are followed, so a symlink to a regular file is accepted. A missing file passes too
    // and is left for the open below to create.
    const auto st = fs::status(file, ec);
    if (fs::exists(st) && !fs::is_regular_file(st)) {
        result.error = fmt::format("Cannot open the save file {}: it is not a regular file", file.string());
        return result;
    }

    SqliteStore::OpenAttempt attempt = SqliteStore::open(file, options);
    if (attempt.status == SqliteStore::OpenStatus::Damaged) {
        // Lets go of anything the failed attempt still holds before the files are renamed under
        // it.
        attempt.store.reset();
        std::string why;
        if (!quarantine(file, result.quarantined, why)) {
            result.error = fmt::format("The save file {} is damaged and could not be moved aside ({})",
                                       file.string(), why);
            spdlog::error("store: {}", result.error);
            return result;
        }
        spdlog::warn("store: {} was damaged ({}); moved aside to {}; starting on defaults", file.string(),
                     attempt.detail, result.quarantined.front().string());
        // Tried just once more: if the fresh file also fails, even as damaged, the check below
        // reports it and nothing further is moved.
        attempt = SqliteStore::open(file, options);
    }
    if (attempt.status != SqliteStore::OpenStatus::Ok) {
        result.error = fmt::format("Cannot open the save file {}: {}", file.string(), attempt.detail);
        spdlog::error("store: {}", result.error);
        return result;
    }
    result.store = std::move(attempt.store);
    return result;
}

}  // namespace tw
