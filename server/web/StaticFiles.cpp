/*
 * Answers requests for site files from an in-memory cache that is checked against the disk on
 * every request. A request path becomes a canonical file under the root, then a cache entry, then
 * a response in the best coding the client takes. A newly loaded compressible file is queued for
 * the background thread, which later swaps in an entry that also holds a brotli copy. _mutex
 * guards the cache, _queueMutex the queue and the stop flag, and the two are not held together. A
 * published entry is not modified, only replaced, so requests read it without a lock.
 */
#include "web/StaticFiles.h"

#include <fcntl.h>
#include <sodium.h>
#include <spdlog/spdlog.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>

#include "protocol/Wire.h"
#include "web/Brotli.h"
#include "web/ContentTypes.h"
#include "web/Gzip.h"
#include "web/RequestConditions.h"
#include "web/SitePath.h"

namespace tw::server::web {

namespace fs = std::filesystem;

namespace {

HttpResponse notFound() {
    HttpResponse res;
    res.status = 404;
    res.body = dumpJson(failEnvelope("Not found"));
    return res;
}

// The tag depends on the content alone, so a file rewritten with the same bytes keeps its ETag.
std::string contentTag(const std::string& body) {
    unsigned char digest[16];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(body.data()),
                       body.size(), nullptr, 0);
    // Two hex digits per byte and the closing NUL: 2 * 16 + 1 = 33.
    char hex[2 * sizeof digest + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return std::string(hex);
}

// A read may return fewer bytes than asked for, so it repeats until `size` bytes are in. Bytes
// appended after the size was taken are left out; the next request then sees another size and
// loads the file again.
bool readWhole(int fd, std::int64_t size, std::string& out) {
    out.resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;  // shorter than its size said: it is being rewritten
        got += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// The error_code overloads turn a missing or unreadable path into a message instead of an
// exception.
std::string StaticFiles::problemWith(const fs::path& root) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return "--web " + root.string() + " is not a folder";
    if (!fs::is_regular_file(root / "index.html", ec)) {
        return "--web " + root.string() + " holds no index.html (build it with scripts/web.sh)";
    }
    return {};
}

// The root is stored canonical because _resolve compares it with canonical file paths as text. The
// thread starts last, so a throw leaves none running.
StaticFiles::StaticFiles(const fs::path& root) {
    std::error_code ec;
    _root = fs::canonical(root, ec);
    if (ec || !fs::is_directory(_root, ec)) throw std::runtime_error("not a folder: " + root.string());
    _brotliThread = std::thread([this] { _makeBrotliCopies(); });
}

// The flag is set under the queue's mutex so that the worker cannot miss the wake-up between
// testing its condition and going to sleep. Keys still queued are dropped.
StaticFiles::~StaticFiles() {
    {
        std::lock_guard lock(_queueMutex);
        _stopping = true;
    }
    _queueWake.notify_all();
    _brotliThread.join();
}

// On Linux the nice value belongs to a thread, so giving the thread's own id slows this one alone.
// Compression runs with neither mutex held.
void StaticFiles::_makeBrotliCopies() {
    // Below the threads that answer requests: the copies are a saving, never a wait.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
    for (;;) {
        std::string key;
        {
            std::unique_lock lock(_queueMutex);
            _queueWake.wait(lock, [this] { return _stopping || !_brotliQueue.empty(); });
            if (_stopping) return;
            key = std::move(_brotliQueue.front());
            _brotliQueue.pop_front();
        }
        std::shared_ptr<const Entry> entry;
        {
            std::lock_guard lock(_mutex);
            auto it = _cache.find(key);
            // The file may have been dropped since it was queued, or be queued twice because two
            // requests loaded it at once.
            if (it == _cache.end() || !it->second->brotli.empty()) continue;
            entry = it->second;
        }
        // The shared pointer keeps this content alive even if the cache replaces the entry during
        // the seconds this takes.
        auto br = brotliCompress(entry->body, kBestBrotliQuality);
        // Brotli must beat what would be sent without it: with a gzip copy of 400 bytes, 399 is
        // kept and 400 is not.
        const std::size_t best = entry->gzip.empty() ? entry->body.size() : entry->gzip.size();
        if (!br || br->size() >= best) continue;
        // Requests may be reading the published entry right now, so the copy is added to a
        // duplicate that then takes its place.
        auto better = std::make_shared<Entry>(*entry);
        better->brotli = std::move(*br);
        std::lock_guard lock(_mutex);
        auto it = _cache.find(key);
        // Unless the file changed meanwhile: its new content has a turn of its own.
        if (it != _cache.end() && it->second->id == entry->id) it->second = std::move(better);
    }
}

// Takes each file through _resolve and _entry as a request would, so the cache keys are the same
// and brotli copies get queued too. An error in the walk ends it with the totals so far.
StaticFiles::Totals StaticFiles::warm() {
    Totals totals;
    std::error_code ec;
    // Links to folders are not followed here; a linked file inside the root is taken like any other.
    for (auto it = fs::recursive_directory_iterator(_root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.empty() && name[0] == '.') {
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(ec)) continue;
        fs::path rel = fs::relative(it->path(), _root, ec);
        if (ec) continue;
        fs::path file = _resolve("/" + rel.generic_string());
        if (file.empty()) continue;
        if (auto entry = _entry(file)) {
            ++totals.files;
            totals.bytes += entry->body.size();
            totals.gzipBytes += entry->gzip.empty() ? entry->body.size() : entry->gzip.size();
        }
    }
    return totals;
}

// Two checks in turn: sitePath refuses bad text, then the canonical path shows where links really
// lead. A file that does not exist fails in canonical and also gives an empty path.
fs::path StaticFiles::_resolve(const std::string& requestPath) const {
    auto rel = sitePath(requestPath);
    if (!rel) return {};
    std::error_code ec;
    fs::path file = fs::canonical(_root / *rel, ec);
    if (ec) return {};
    // After every link is followed, the file must still lie under the root.
    const std::string& r = _root.native();
    const std::string& f = file.native();
    // The character after the prefix must be a slash: with root "/srv/web", "/srv/webold/x" shares
    // the first 8 characters but has "o" next. The root "/" already ends in one, hence its
    // exception.
    if (f.size() <= r.size() || f.compare(0, r.size(), r) != 0 || (r != "/" && f[r.size()] != '/')) return {};
    return file;
}

// `file` is canonical, so O_NOFOLLOW refuses a last element that has become a link since. Size, id
// and content all come from the one open descriptor, even if the name is given to another file
// meanwhile.
std::shared_ptr<const StaticFiles::Entry> StaticFiles::_load(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return nullptr;
    struct stat st {};
    auto entry = std::make_shared<Entry>();
    // The order matters: the size limit is tested before readWhole allocates that much memory.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxFileBytes &&
              readWhole(fd, st.st_size, entry->body);
    ::close(fd);
    if (!ok) return nullptr;
    // Must be computed just as in _entry, or no cached entry would ever match. 5 s and 7 ns give
    // 5000000007.
    entry->id = {st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec};
    const std::string name = file.filename().string();
    const ContentType type = contentTypeFor(name);
    entry->contentType = std::string(type.mime);
    entry->etag = contentTag(entry->body);
    // Unhashed names (index.html, sw.js, app.js ...) may change under the same name: the browser
    // asks again each time, and a matching ETag makes that a 304.
    entry->cacheControl = hasContentHash(name) ? "public, max-age=31536000, immutable" : "no-cache";
    // Set even when gzip turns out not to pay, since a brotli copy may still come: caches need the
    // Vary header from the first answer on.
    entry->varies = type.compressible && entry->body.size() >= 256;
    if (entry->varies) {
        // For a body of 1000 bytes, a gzip copy of 900 is kept and one of 901 dropped.
        auto gz = gzipCompress(entry->body);
        // Only when it saves at least a tenth.
        if (gz && gz->size() * 10 <= entry->body.size() * 9) entry->gzip = std::move(*gz);
    }
    return entry;
}

// One stat per request decides: the same device, inode, size and time means the cached entry still
// holds.
std::shared_ptr<const StaticFiles::Entry> StaticFiles::_entry(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::lock_guard lock(_mutex);
        _cache.erase(file.native());
        return nullptr;
    }
    const FileId now{st.st_dev, st.st_ino, st.st_size,
                     st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec};
    {
        std::lock_guard lock(_mutex);
        auto it = _cache.find(file.native());
        if (it != _cache.end() && it->second->id == now) return it->second;
    }
    // Read and compressed outside the lock: other files are served meanwhile.
    auto entry = _load(file);
    {
        // Two requests that miss together both load the file, and the later one's entry stays. A
        // failed load also removes the older entry, so the next request tries the disk again.
        std::lock_guard lock(_mutex);
        if (entry) {
            _cache[file.native()] = entry;
        } else {
            _cache.erase(file.native());
        }
    }
    // Queued only after the entry is in the cache, because the worker skips a key it does not find
    // there.
    if (entry && entry->varies) {
        {
            std::lock_guard lock(_queueMutex);
            _brotliQueue.push_back(file.native());
        }
        _queueWake.notify_one();
    }
    return entry;
}

HttpResponse StaticFiles::serve(const HttpRequest& req) {
    HttpResponse res = _answer(req);
    // Escaping the path costs a JSON string, so it is built only when debug lines are written.
    // With `replace`, invalid UTF-8 does not make dump throw.
    if (spdlog::should_log(spdlog::level::debug)) {
        // The path as sent may hold anything: logged escaped, never as raw bytes.
        spdlog::debug("{} {} {} {}B", req.method,
                      nlohmann::json(req.path).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                      res.status, res.body.size());
    }
    return res;
}

// The file is looked up before the method is judged, so a POST to an unknown path gets 404, not
// 405.
HttpResponse StaticFiles::_answer(const HttpRequest& req) {
    const fs::path file = _resolve(req.path);
    if (file.empty()) return notFound();
    auto entry = _entry(file);
    if (!entry) return notFound();
    HttpResponse res;
    if (req.method != "GET" && req.method != "HEAD") {
        res.status = 405;
        res.headers.emplace_back("Allow", "GET, HEAD");
        res.body = dumpJson(failEnvelope("Method not allowed"));
        return res;
    }
    const std::string* accept = req.header("accept-encoding");
    // Brotli wins whenever it exists and is accepted; the client's qualities for the two are not
    // compared.
    const bool brotli = !entry->brotli.empty() && accept && acceptsCoding(*accept, "br");
    const bool gzip = !brotli && !entry->gzip.empty() && accept && acceptsCoding(*accept, "gzip");
    // A variant of its own: another coding is another representation, with its own tag.
    const std::string tag = entry->etag + (brotli ? "-br" : gzip ? "-gz" : "");
    res.contentType = entry->contentType;
    res.headers.emplace_back("ETag", "\"" + tag + "\"");
    res.headers.emplace_back("Cache-Control", entry->cacheControl);
    if (entry->varies) res.headers.emplace_back("Vary", "Accept-Encoding");
    res.headers.emplace_back("X-Content-Type-Options", "nosniff");
    if (const std::string* noneMatch = req.header("if-none-match")) {
        // All three tags stand for the same content, so a browser that stored the gzip copy still
        // gets a 304 after the brotli one has appeared.
        for (const char* suffix : {"", "-gz", "-br"}) {
            if (noneMatchHits(*noneMatch, "\"" + entry->etag + suffix + "\"")) {
                res.status = 304;
                return res;
            }
        }
    }
    if (brotli) {
        res.headers.emplace_back("Content-Encoding", "br");
        res.body = entry->brotli;
    } else if (gzip) {
        res.headers.emplace_back("Content-Encoding", "gzip");
        res.body = entry->gzip;
    } else {
        res.body = entry->body;
    }
    return res;
}

}  // namespace tw::server::web
