/*
 * Stores finished sounds and picture sets as binary files for later runs. The caller's hash is
 * part of the file name, so a changed input looks for another file, and writing that one clears
 * out the entries it replaces. Reading loads the whole file and parses it through a bounds-checked
 * cursor; a failed check gives nullopt, as a missing file does. Each write function must emit its
 * fields in the order its reader expects them.
 */
#include "platform/resources/DiskCache.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace tw {
namespace {

namespace fs = std::filesystem;

// The marker opens the file and is compared in full, zeros included. Change it together with the
// layout, so that files in the old form read as misses.
constexpr char kSoundMagic[8] = {'T', 'W', 'P', 'C', 'M', '1', 0, 0};
constexpr char kPictureMagic[8] = {'T', 'W', 'I', 'M', 'G', '1', 0, 0};
// Refuse absurd headers before allocating for them.
constexpr uint64_t kMaxSamples = 44100ull * 2 * 600;
constexpr uint32_t kMaxCachedSide = 8192;

// File names keep only safe characters of a resource name ("bgSounds/0" -> "bgSounds_0").
std::string safeName(const std::string& name) {
    std::string out;
    // The cast matters because isalnum is undefined for negative char values.
    for (char c : name) out += (std::isalnum(static_cast<unsigned char>(c)) || c == '-') ? c : '_';
    return out;
}

std::optional<std::string> slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    auto size = static_cast<std::streamoff>(in.tellg());
    if (size < 0) return std::nullopt;
    std::string data(static_cast<size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(data.data(), size)) return std::nullopt;
    return data;
}

template <typename T>
void put(std::string& out, T v) {
    // Copies the value in the machine's own byte order, so a file suits only machines that share
    // it.
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Cursor over a loaded file. It holds a reference, so the string must outlive it, and the position
// stays within the size, so the subtraction in the checks cannot wrap. A failed read leaves the
// position unchanged.
struct Reader {
    const std::string& s;
    size_t at = 0;
    template <typename T>
    bool get(T& v) {
        if (s.size() - at < sizeof v) return false;
        std::memcpy(&v, s.data() + at, sizeof v);
        at += sizeof v;
        return true;
    }
    bool bytes(void* dst, size_t n) {
        if (s.size() - at < n) return false;
        std::memcpy(dst, s.data() + at, n);
        at += n;
        return true;
    }
};

}  // namespace

// To hash several pieces as one, pass the result of one call as h of the next.
uint64_t fnv1a(std::string_view data, uint64_t h) {
    for (unsigned char c : data) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string DiskCache::defaultDir() {
    // A relative value is ignored, and HOME is tried next.
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x == '/') return std::string(x) + "/twinline";
    if (const char* h = std::getenv("HOME"); h && *h == '/') return std::string(h) + "/.cache/twinline";
    return {};
}

DiskCache::DiskCache(std::string dir) : dir_(std::move(dir)) {}

std::string DiskCache::file(const std::string& kind, const std::string& name, uint64_t hash) const {
    // Sound bgSounds/0 with hash 0x1f becomes sounds/bgSounds_0-000000000000001f.bin under the
    // cache directory.
    return fmt::format("{}/{}/{}-{:016x}.bin", dir_, kind, safeName(name), hash);
}

void DiskCache::writeAtomically(const std::string& kind, const std::string& name, const std::string& path,
                                const std::string& bytes) const {
    std::error_code ec;
    fs::path folder = fs::path(dir_) / kind;
    fs::create_directories(folder, ec);
    // Older versions of the same resource are dead weight.
    std::string prefix = safeName(name) + "-";
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        std::string f = e.path().filename().string();
        // The 20 is 16 hash digits plus .bin. The exact length spares other names with the same
        // start: cleaning up for a leaves the files of a-b alone, as they are two characters
        // longer.
        if (f.rfind(prefix, 0) == 0 && f.size() == prefix.size() + 20 && e.path() != path)
            fs::remove(e.path(), ec);
    }
    // The process id gives each running process its own temporary file, and staying in the same
    // folder lets the rename replace the target in one step.
    std::string tmp = path + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            spdlog::debug("cannot write cache file {}", tmp);
            fs::remove(tmp, ec);
            return;
        }
    }
    fs::rename(tmp, path, ec);
    if (ec) {
        spdlog::debug("cannot place cache file {}: {}", path, ec.message());
        fs::remove(tmp, ec);
    }
}

std::optional<Pcm> DiskCache::readSound(const std::string& name, uint64_t hash) const {
    if (!enabled()) return std::nullopt;
    auto data = slurp(file("sounds", name, hash));
    if (!data) return std::nullopt;
    Reader r{*data};
    char magic[8];
    uint32_t rate = 0, channels = 0, loop = 0;
    uint64_t n = 0;
    // The order counts: n is bounded before it is multiplied, so the product cannot overflow. The
    // header takes 28 bytes, so 1000 samples need a file of exactly 2028.
    if (!r.bytes(magic, 8) || std::memcmp(magic, kSoundMagic, 8) != 0 || !r.get(rate) || !r.get(channels) ||
        !r.get(loop) || !r.get(n) || n > kMaxSamples || data->size() - r.at != n * sizeof(int16_t))
        return std::nullopt;
    Pcm pcm;
    pcm.sampleRate = static_cast<int>(rate);
    pcm.channels = static_cast<int>(channels);
    pcm.loop = loop != 0;
    pcm.samples.resize(n);
    r.bytes(pcm.samples.data(), n * sizeof(int16_t));
    return pcm;
}

void DiskCache::writeSound(const std::string& name, uint64_t hash, const Pcm& pcm) const {
    if (!enabled()) return;
    std::string out(kSoundMagic, 8);
    put<uint32_t>(out, static_cast<uint32_t>(pcm.sampleRate));
    put<uint32_t>(out, static_cast<uint32_t>(pcm.channels));
    put<uint32_t>(out, pcm.loop ? 1 : 0);
    put<uint64_t>(out, pcm.samples.size());
    out.append(reinterpret_cast<const char*>(pcm.samples.data()), pcm.samples.size() * sizeof(int16_t));
    writeAtomically("sounds", name, file("sounds", name, hash), out);
}

std::optional<std::vector<Image>> DiskCache::readPictures(const std::string& name, uint64_t hash,
                                                          size_t count) const {
    if (!enabled()) return std::nullopt;
    auto data = slurp(file("pictures", name, hash));
    if (!data) return std::nullopt;
    Reader r{*data};
    char magic[8];
    uint64_t n = 0;
    // A count other than the caller's is a miss, so the vector below is sized from the caller's
    // number rather than from the file's.
    if (!r.bytes(magic, 8) || std::memcmp(magic, kPictureMagic, 8) != 0 || !r.get(n) || n != count)
        return std::nullopt;
    std::vector<Image> out(count);
    for (auto& img : out) {
        uint32_t w = 0, h = 0;
        if (!r.get(w) || !r.get(h) || w > kMaxCachedSide || h > kMaxCachedSide) return std::nullopt;
        img.width = static_cast<int>(w);
        img.height = static_cast<int>(h);
        img.rgba.resize(static_cast<size_t>(w) * h * 4);
        if (!r.bytes(img.rgba.data(), img.rgba.size())) return std::nullopt;
    }
    // Leftover bytes mean that the recorded sizes and the data disagree.
    if (r.at != data->size()) return std::nullopt;
    return out;
}

void DiskCache::writePictures(const std::string& name, uint64_t hash,
                              const std::vector<Image>& pictures) const {
    if (!enabled()) return;
    std::string out(kPictureMagic, 8);
    put<uint64_t>(out, pictures.size());
    for (const auto& img : pictures) {
        put<uint32_t>(out, static_cast<uint32_t>(img.width));
        put<uint32_t>(out, static_cast<uint32_t>(img.height));
        // rgba must hold exactly width * height * 4 bytes, or the next picture would be read from
        // the wrong offset. An empty image adds just its two sizes, which keeps later pictures at
        // their index.
        out.append(reinterpret_cast<const char*>(img.rgba.data()), img.rgba.size());
    }
    writeAtomically("pictures", name, file("pictures", name, hash), out);
}

}  // namespace tw
