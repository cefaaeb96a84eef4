/*
 * Lets a test read what was logged through spdlog's default logger: the constructor swaps in a
 * logger that writes to a ring buffer, and the destructor puts the old one back.
 */
#pragma once
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <string>

namespace tw::test {

// Routes spdlog's default logger into memory for the life of the object.
class StoreLogCapture {
public:
    StoreLogCapture()
        : _sink(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(256)), _old(spdlog::default_logger()) {
        auto logger = std::make_shared<spdlog::logger>("capture", _sink);
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger);
    }
    ~StoreLogCapture() { spdlog::set_default_logger(_old); }

    std::string text() const {
        std::string all;
        for (const auto& line : _sink->last_formatted()) all += line;
        return all;
    }

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> _sink;
    std::shared_ptr<spdlog::logger> _old;
};

}  // namespace tw::test
