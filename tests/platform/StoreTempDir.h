#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tw::test {

// A fresh directory under the system temp folder, removed with its contents.
class StoreTempDir {
public:
    StoreTempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "twinline-store-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        _path = tmpl;
    }
    ~StoreTempDir() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    StoreTempDir(const StoreTempDir&) = delete;
    StoreTempDir& operator=(const StoreTempDir&) = delete;

    const std::filesystem::path& path() const { return _path; }

private:
    std::filesystem::path _path;
};

}  // namespace tw::test
