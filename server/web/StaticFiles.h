#pragma once
#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "http/FileSource.h"
#include "http/HttpMessage.h"

namespace tw::server::web {

// The built browser game, served from one folder beside the API: types, gzip and brotli, cache
// headers, ETags. Only regular files inside the folder are served (symbolic links may not lead
// out of it), never a listing. Each file is read and gzipped once and kept in memory until it
// changes on disk; its brotli copy (about a fifth smaller, but seconds of a core for the wasm)
// is made by a background thread at low priority, and served once it is there.
class StaticFiles final : public FileSource {
public:
    // Larger files are not served: everything is held in memory.
    static constexpr std::int64_t kMaxFileBytes = 64 * 1024 * 1024;

    // `root` must be a folder; throws std::runtime_error otherwise.
    explicit StaticFiles(const std::filesystem::path& root);
    // Waits for the brotli copy being made, if any.
    ~StaticFiles();
    StaticFiles(const StaticFiles&) = delete;
    StaticFiles& operator=(const StaticFiles&) = delete;

    // Why a folder cannot be served; empty when it can.
    static std::string problemWith(const std::filesystem::path& root);

    // Reads and compresses every file now, so that the first visitor waits on none of it.
    struct Totals {
        std::size_t files = 0;
        std::size_t bytes = 0;
        std::size_t gzipBytes = 0;  // what a browser that takes gzip downloads for all of them
    };
    Totals warm();

    // The answer to a GET or HEAD of req.path (any other method gets 405 for a file, 404 else).
    HttpResponse serve(const HttpRequest& req) override;

    const std::filesystem::path& root() const { return _root; }

private:
    struct FileId {
        dev_t dev = 0;
        ino_t ino = 0;
        std::int64_t size = 0;
        std::int64_t mtimeNs = 0;
        bool operator==(const FileId&) const = default;
    };
    struct Entry {
        FileId id;
        std::string body;
        std::string gzip;     // empty when gzip does not pay
        std::string brotli;   // empty until made, or when it does not pay
        bool varies = false;  // a compressed copy is (or will be) served to those who take it
        std::string etag;
        std::string contentType;
        std::string cacheControl;
    };

    HttpResponse _answer(const HttpRequest& req);
    // The canonical file under the root for a request path; empty when there is none.
    std::filesystem::path _resolve(const std::string& requestPath) const;
    std::shared_ptr<const Entry> _entry(const std::filesystem::path& file);
    static std::shared_ptr<const Entry> _load(const std::filesystem::path& file);
    void _makeBrotliCopies();

    std::filesystem::path _root;  // canonical
    std::mutex _mutex;
    std::map<std::string, std::shared_ptr<const Entry>> _cache;

    std::mutex _queueMutex;
    std::condition_variable _queueWake;
    std::deque<std::string> _brotliQueue;  // cache keys still without their brotli copy
    bool _stopping = false;
    std::thread _brotliThread;
};

}  // namespace tw::server::web
