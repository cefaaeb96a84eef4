#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace tw {

// What a fired timer needs to show one reminder, kept in a small file of the state folder so
// that no text ever passes through a command line or a unit file.
struct ReminderFile {
    int id = 0;
    std::string title, message, data;
    std::string dataDir;  // the saved game the reminder leads back to ("" : the default)
};

// $XDG_STATE_HOME/twinline/reminders, else ~/.local/state/twinline/reminders; "" without either.
std::filesystem::path reminderDir();
// <dir>/<id>.json
std::filesystem::path reminderPath(const std::filesystem::path& dir, int id);

// Written to a temporary file and renamed, readable by the user only.
bool writeReminderFile(const std::filesystem::path& dir, const ReminderFile& r, std::string& error);
// Nothing when missing, unreadable, too large or malformed.
std::optional<ReminderFile> readReminderFile(const std::filesystem::path& dir, int id, std::string& error);

}  // namespace tw
