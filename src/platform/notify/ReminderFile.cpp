/*
 * Stores each reminder as a JSON object in a file named after its id, and reads it back with its
 * fields checked. Writer and reader build the path through the same helper, so an id is enough to
 * find a reminder again. Failures come back as false or an empty optional, with the reason in the
 * error text.
 */
#include "platform/notify/ReminderFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace tw {

namespace {
// The largest texts the game schedules are a few dozen bytes; this only guards the reader.
constexpr std::uintmax_t kMaxFileBytes = 256 * 1024;
}  // namespace

std::filesystem::path reminderDir() {
    // The value must be absolute: with XDG_STATE_HOME set to "state", the folder under HOME is
    // used instead. An empty variable counts as unset.
    if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x && std::filesystem::path(x).is_absolute())
        return std::filesystem::path(x) / "twinline" / "reminders";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::filesystem::path(h) / ".local/state/twinline/reminders";
    return {};
}

std::filesystem::path reminderPath(const std::filesystem::path& dir, int id) {
    return dir / (std::to_string(id) + ".json");
}

bool writeReminderFile(const std::filesystem::path& dir, const ReminderFile& r, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        error = "cannot create " + dir.string() + ": " + ec.message();
        return false;
    }
    nlohmann::json j = {
        {"id", r.id}, {"title", r.title}, {"message", r.message}, {"data", r.data}, {"dataDir", r.dataDir}};
    // The replace handler puts U+FFFD where a text is not valid UTF-8; the default handler would
    // throw.
    std::string body = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::filesystem::path target = reminderPath(dir, r.id);
    // The temporary file sits beside its target, so the rename stays within one file system and
    // swaps the contents in one step.
    std::filesystem::path tmp = target;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot write " + tmp.string() + ": " + std::strerror(errno);
        return false;
    }
    bool ok = ::write(fd, body.data(), body.size()) == static_cast<ssize_t>(body.size());
    // close() stands first in the condition so that the descriptor is released after a failed
    // write too.
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(tmp.c_str(), target.c_str()) != 0) {
        error = "cannot write " + target.string() + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

std::optional<ReminderFile> readReminderFile(const std::filesystem::path& dir, int id, std::string& error) {
    std::filesystem::path p = reminderPath(dir, id);
    std::error_code ec;
    auto size = std::filesystem::file_size(p, ec);
    if (ec) {
        error = "no reminder " + std::to_string(id) + " in " + dir.string();
        return std::nullopt;
    }
    if (size > kMaxFileBytes) {
        error = p.string() + " is too large";
        return std::nullopt;
    }
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // With exceptions turned off, a syntax error or an empty file gives a discarded value, which
    // the is_object() test below rejects.
    nlohmann::json j = nlohmann::json::parse(ss.str(), nullptr, false);
    // is_object() has to come first, because value() throws on other types. The stored id must
    // match the one asked for: a 5.json that holds id 7 is malformed.
    if (!j.is_object() || !j.value("id", nlohmann::json()).is_number_integer() ||
        j["id"].get<int64_t>() != id || !j.value("title", nlohmann::json()).is_string() ||
        !j.value("message", nlohmann::json()).is_string() || !j.value("data", nlohmann::json()).is_string()) {
        error = p.string() + " is malformed";
        return std::nullopt;
    }
    ReminderFile r;
    r.id = id;
    r.title = j["title"].get<std::string>();
    r.message = j["message"].get<std::string>();
    r.data = j["data"].get<std::string>();
    // dataDir is optional: a file without it still loads and keeps the empty default.
    if (j.value("dataDir", nlohmann::json()).is_string()) r.dataDir = j["dataDir"].get<std::string>();
    return r;
}

}  // namespace tw
