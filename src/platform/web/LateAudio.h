#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/AudioOut.h"
#include "platform/sdl/SdlAudio.h"

namespace tw {

class ResourceLibrary;

// The sound device opened after the page's first frame: opening it (an AudioContext) costs
// tens of milliseconds, and a browser holds the sound until the player's first tap anyway.
// Until then loops are remembered and started once the device is there; one-shot sounds,
// which nobody could have heard, are dropped.
class LateAudio : public AudioOut {
public:
    explicit LateAudio(ResourceLibrary& library) : _library(library) {}

    void open() {
        if (_audio) return;
        _audio = std::make_unique<SdlAudio>(_library);
        if (_suspended) _audio->suspend(true);
        for (auto& clip : _prepared) _audio->prepare(clip);
        for (auto& [source, loop] : _loops) _audio->play(source, loop.clip, loop.volume, true);
        _prepared.clear();
        _loops.clear();
    }

    void play(uint64_t source, const std::string& clip, float volume, bool loop) override {
        if (_audio) return _audio->play(source, clip, volume, loop);
        _loops.erase(source);
        if (loop) _loops[source] = {clip, volume};
    }
    void stop(uint64_t source) override {
        if (_audio) return _audio->stop(source);
        _loops.erase(source);
    }
    bool isPlaying(uint64_t source) override { return _audio ? _audio->isPlaying(source) : _loops.count(source) > 0; }
    void stopAll() override {
        if (_audio) return _audio->stopAll();
        _loops.clear();
    }
    void prepare(const std::string& clip) override {
        if (_audio) return _audio->prepare(clip);
        _prepared.insert(clip);
    }
    void suspend(bool on) override {
        _suspended = on;
        if (_audio) _audio->suspend(on);
    }
    void update(float realDt) override {
        if (_audio) _audio->update(realDt);
    }

private:
    struct Loop {
        std::string clip;
        float volume = 1;
    };
    ResourceLibrary& _library;
    std::unique_ptr<SdlAudio> _audio;
    std::map<uint64_t, Loop> _loops;
    std::set<std::string> _prepared;
    bool _suspended = false;
};

}  // namespace tw
