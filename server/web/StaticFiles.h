#pragma once
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "http/HttpMessage.h"

namespace tw::server::web {

// The built browser game, served from one folder beside the API: types, gzip, cache headers,
// ETags. Only regular files inside the folder are served (symbolic links may not lead out of it),
// never a listing. Each file is read and compressed once and kept in memory until it changes on
// disk.
class StaticFiles {
public:
    // Larger files are not served: everything is held in memory.
    static constexpr std::int64_t kMaxFileBytes = 64 * 1024 * 1024;

    // `root` must be a folder; throws std::runtime_error otherwise.
    explicit StaticFiles(const std::filesystem::path& root);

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
    HttpResponse serve(const HttpRequest& req);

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
        std::string gzip;  // empty when gzip does not pay
        std::string etag;
        std::string contentType;
        std::string cacheControl;
    };

    HttpResponse _answer(const HttpRequest& req);
    // The canonical file under the root for a request path; empty when there is none.
    std::filesystem::path _resolve(const std::string& requestPath) const;
    std::shared_ptr<const Entry> _entry(const std::filesystem::path& file);
    static std::shared_ptr<const Entry> _load(const std::filesystem::path& file);

    std::filesystem::path _root;  // canonical
    std::mutex _mutex;
    std::map<std::string, std::shared_ptr<const Entry>> _cache;
};

}  // namespace tw::server::web
