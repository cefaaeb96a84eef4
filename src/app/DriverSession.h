#pragma once
#include <iosfwd>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/AppOptions.h"
#include "app/GameHost.h"
#include "engine/AudioOut.h"

namespace tw {

class ResourceLibrary;
struct DriverTarget;
class HeadlessRenderer;

// The automation driver: one JSON command per line in, one JSON answer per line out, each
// with "ok" (and "error" when false). The game runs headless at a fixed step of 1/60 s.
// Protocol: docs/automation.md.
class DriverSession {
public:
    explicit DriverSession(AppOptions defaults);
    ~DriverSession();

    // One command line → one answer. Never throws; `quit` turns true on {"cmd":"quit"}.
    nlohmann::json handle(const std::string& line, bool& quit);
    // Reads commands until "quit" or end of input; returns the exit code.
    int run(std::istream& in, std::ostream& out);

    GameHost& host() { return _host; }
    static constexpr float kStep = 1.0f / 60.0f;

private:
    nlohmann::json _dispatch(const nlohmann::json& cmd, bool& quit);
    nlohmann::json _start(const nlohmann::json& cmd);
    nlohmann::json _ensureStarted();
    nlohmann::json _load(const nlohmann::json& cmd);
    nlohmann::json _advance(const nlohmann::json& cmd);
    nlohmann::json _screenshot(const nlohmann::json& cmd);
    void _frames(int n);
    DriverTarget _target();

    AppOptions _defaults;
    std::unique_ptr<ResourceLibrary> _library;
    std::unique_ptr<HeadlessRenderer> _renderer;
    RecordingAudio _audio;
    GameHost _host;
    bool _gameOver = false;  // the game asked to quit (quit panel); commands still answer
};

}  // namespace tw
