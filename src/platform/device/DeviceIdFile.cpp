/*
 * Provides an identifier that stays the same between runs. Loading tries the stored line first; a
 * missing or rejected line leads to a fresh id, which is returned whether or not it could be
 * written. The validity check and the generator must agree on length and digits, or each start
 * would discard the id of the one before.
 */
#include "platform/device/DeviceIdFile.h"

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

namespace tw {
namespace {

bool isValidId(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Write to a temporary file, flush it to disk, then rename over the old one, so a crash
// never leaves half an id behind.
bool writeAtomically(const std::string& path, const std::string& content) {
    std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // A short write counts as failure, so a truncated temporary file is not renamed into place.
    bool ok = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    // The call stands left of the && so that it runs even after an earlier failure; for close this
    // is what releases the descriptor.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    ok = ok && std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

}  // namespace

std::string newDeviceId() {
    std::random_device rd;  // the kernel's random source on Linux
    std::string id;
    static const char* hex = "0123456789abcdef";
    for (int i = 0; i < 4; ++i) {
        uint32_t v = rd();
        // Takes the highest digit first and keeps leading zeros: 0x2A becomes 0000002a, and four
        // draws give exactly 32 digits.
        for (int k = 0; k < 8; ++k) id += hex[(v >> (28 - 4 * k)) & 0xF];
    }
    return id;
}

std::string loadOrCreateDeviceId(const std::string& dataDir) {
    const std::string path = dataDir + "/device_id";
    {
        std::ifstream in(path);
        std::string line;
        if (in && std::getline(in, line)) {
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
            if (isValidId(line)) return line;
            spdlog::warn("device id file {} is damaged; a new id is made", path);
        }
    }
    std::string id = newDeviceId();
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec || !writeAtomically(path, id + "\n")) {
        spdlog::warn("device id cannot be kept in {} ({}); it lasts for this run only", path,
                     ec ? ec.message() : std::strerror(errno));
    }
    return id;
}

}  // namespace tw
