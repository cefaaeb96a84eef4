#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <string>

#include "platform/server/LocalServer.h"

namespace tw::test {

// A real twinline-server for one test program: started on first use, with its data in a
// folder of its own, and stopped (the folder removed) when the program ends.
class LazyLocalServer : public ::testing::Environment {
public:
    LazyLocalServer(std::string stem, int seedBots) : _stem(std::move(stem)), _seedBots(seedBots) {}

    // Registers a server with gtest; `stem` names its data folder.
    template <class T = LazyLocalServer>
    static T* add(std::string stem, int seedBots) {
        return static_cast<T*>(::testing::AddGlobalTestEnvironment(new T(std::move(stem), seedBots)));
    }

    // The server's address; "" when it could not start.
    const std::string& url() {
        if (!_started) {
            _started = true;
            _dir = std::filesystem::temp_directory_path() / (_stem + std::to_string(::getpid()));
            std::filesystem::remove_all(_dir);
            LocalServerConfig c;
            c.executable = std::string(TWINLINE_BIN_DIR) + "/server/twinline-server";
            c.dataDir = _dir.string();
            c.seedBots = _seedBots;
            // Battles here are played in game time, faster than real time: the moves are checked,
            // the pace is not (the server's own tests check it with its test clock).
            c.serverArgs = {"--no-battle-pacing"};
            std::promise<std::string> ready;
            _server.start(c, [&ready](const std::string& u) { ready.set_value(u); });
            _url = ready.get_future().get();
        }
        return _url;
    }
    const std::filesystem::path& dir() const { return _dir; }

    void TearDown() override {
        _server.stop();
        if (!_dir.empty()) std::filesystem::remove_all(_dir);
    }

private:
    std::string _stem;
    int _seedBots;
    LocalServer _server;
    std::string _url;
    std::filesystem::path _dir;
    bool _started = false;
};

}  // namespace tw::test
