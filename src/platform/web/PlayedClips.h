#pragma once
#include <deque>
#include <string>
#include <vector>

#include "engine/AudioOut.h"

namespace tw {

// Plays through another output and notes the clip names, for the page's driver hook
// ("sounds" in its state). Keeps the last few hundred only: nobody may ever ask.
class PlayedClips : public AudioOut {
public:
    explicit PlayedClips(AudioOut& out) : _out(out) {}
    void play(uint64_t source, const std::string& clip, float volume, bool loop) override {
        _played.push_back(clip);
        if (_played.size() > kKeep) _played.pop_front();
        _out.play(source, clip, volume, loop);
    }
    void stop(uint64_t source) override { _out.stop(source); }
    bool isPlaying(uint64_t source) override { return _out.isPlaying(source); }
    void stopAll() override { _out.stopAll(); }
    void prepare(const std::string& clip) override { _out.prepare(clip); }
    void update(float realDt) override { _out.update(realDt); }
    void suspend(bool on) override { _out.suspend(on); }

    std::vector<std::string> take() {
        std::vector<std::string> out(_played.begin(), _played.end());
        _played.clear();
        return out;
    }

private:
    static constexpr size_t kKeep = 256;
    AudioOut& _out;
    std::deque<std::string> _played;
};

}  // namespace tw
