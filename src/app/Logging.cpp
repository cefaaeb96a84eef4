/*
 * Sets up the program's default spdlog logger with a coloured stderr sink and, when a state folder
 * can be found and written, a rotating file. A failure on the file side costs the file but not the
 * logging.
 */
#include "app/Logging.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <filesystem>

namespace tw {

namespace {
std::filesystem::path stateDir() {
    // A relative path is ignored, as the XDG rules ask, and HOME is tried next. An empty result
    // means no log file.
    if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x && std::filesystem::path(x).is_absolute())
        return std::filesystem::path(x) / "twinline";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::filesystem::path(h) / ".local/state/twinline";
    return {};
}
}  // namespace

std::string setupLogging(bool verbose) {
    std::vector<spdlog::sink_ptr> sinks;
    auto err = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    err->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
    sinks.push_back(err);
    std::string file;
    std::filesystem::path dir = stateDir();
    if (!dir.empty()) {
        std::error_code ec;
        // The error code keeps this from throwing; a folder that could not be made shows up when
        // the file is opened.
        std::filesystem::create_directories(dir, ec);
        try {
            auto f = std::make_shared<spdlog::sinks::rotating_file_sink_mt>((dir / "twinline.log").string(),
                                                                            2 * 1024 * 1024, 2);
            f->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
            sinks.push_back(f);
            // Set after the sink has opened, so a non-empty path means the file is in use.
            file = (dir / "twinline.log").string();
        } catch (const spdlog::spdlog_ex&) {
            // stderr still works
        }
    }
    auto logger = std::make_shared<spdlog::logger>("twinline", sinks.begin(), sinks.end());
    logger->set_level(verbose ? spdlog::level::debug : spdlog::level::info);
    logger->flush_on(spdlog::level::warn);
    spdlog::set_default_logger(logger);
    if (file.empty()) spdlog::warn("no log file: the state folder cannot be written");
    return file;
}

}  // namespace tw
