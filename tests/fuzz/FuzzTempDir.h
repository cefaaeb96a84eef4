/*
 * Makes a uniquely named folder under the system's temporary directory and deletes it with its
 * contents on destruction; copying is off, since two owners would remove the same folder.
 */
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

// A private folder for one fuzz process, removed when it exits.
class FuzzTempDir {
public:
    FuzzTempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "twfuzz-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
        if (!::mkdtemp(pattern.data())) std::abort();
        _path = pattern;
    }
    ~FuzzTempDir() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    FuzzTempDir(const FuzzTempDir&) = delete;
    FuzzTempDir& operator=(const FuzzTempDir&) = delete;
    const std::filesystem::path& path() const { return _path; }

private:
    std::filesystem::path _path;
};
