/*
 * Gives the language tests helpers for temporary folders, environment variables, log output and
 * whole files. The three types make their change in the constructor and undo it in the destructor,
 * so a test that stops early still cleans up. ScopedEnv and LogCapture change state of the whole
 * process, so overlapping ones must end in reverse order of their creation.
 */
#pragma once
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace twtest {

// A fresh directory under the system temp dir, removed with everything in it.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "twlang-XXXXXX").string();
        // mkdtemp() overwrites the six X characters in place, so it needs the string's own
        // writable buffer.
        path = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        // The overload with an error code doesn't throw on file system errors; an exception
        // leaving a destructor would end the program.
        std::filesystem::remove_all(path, ec);
    }
    std::string str() const { return path.string(); }
};

inline std::string readFile(const std::filesystem::path& p) {
    // Binary mode keeps line ends and bytes exactly as they are on disk.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// Sets (or unsets, with nullopt) an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : _name(name) {
        // Copied at once, because setenv() may invalidate the pointer that getenv() returned.
        if (const char* old = getenv(name)) _old = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (_old)
            setenv(_name, _old->c_str(), 1);
        else
            unsetenv(_name);
    }
    // A copy would restore the variable a second time, possibly after someone else had changed it.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* _name;
    // Empty when the variable wasn't set before, which is different from being set to an empty
    // text.
    std::optional<std::string> _old;
};

// Collects what spdlog's default logger writes while it lives.
class LogCapture {
public:
    // The buffer keeps the last 512 messages; older ones are dropped.
    LogCapture() : _sink(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(512)) {
        _old = spdlog::default_logger();
        spdlog::set_default_logger(std::make_shared<spdlog::logger>("capture", _sink));
    }
    ~LogCapture() { spdlog::set_default_logger(_old); }
    std::string text() const {
        std::string all;
        for (auto& line : _sink->last_formatted()) all += line;
        return all;
    }

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> _sink;
    std::shared_ptr<spdlog::logger> _old;
};

}  // namespace twtest
