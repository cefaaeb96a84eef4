#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tw {

// A backend's sound side. Each audio source of the scene has an id; playing a source again
// restarts it. Clips are slot or track names ("touch", "bgSounds/1").
class AudioOut {
public:
    virtual ~AudioOut() = default;
    virtual void play(uint64_t source, const std::string& clip, float volume, bool loop) = 0;
    virtual void stop(uint64_t source) = 0;
    virtual bool isPlaying(uint64_t source) = 0;
    virtual void stopAll() = 0;
    // A clip the scene will play: a backend may make it ready ahead of time.
    virtual void prepare(const std::string& clip) { (void)clip; }
    // Called once per frame on the main thread.
    virtual void update(float realDt) { (void)realDt; }
    // The whole output falls silent while the game is out of sight, and sounds again after;
    // what was playing keeps its place.
    virtual void suspend(bool on) { (void)on; }
};

// Plays nothing and records which clips were asked for (the driver's "sounds").
class RecordingAudio : public AudioOut {
public:
    void play(uint64_t source, const std::string& clip, float, bool loop) override {
        played.push_back(clip);
        stop(source);
        _playing.push_back({source, loop, 0});
    }
    void stop(uint64_t source) override {
        std::erase_if(_playing, [&](const Voice& v) { return v.source == source; });
    }
    bool isPlaying(uint64_t source) override {
        for (auto& v : _playing)
            if (v.source == source) return true;
        return false;
    }
    void stopAll() override { _playing.clear(); }
    // A one-shot clip counts as playing for the frame after it started; loops until stopped.
    void update(float) override {
        std::erase_if(_playing, [](Voice& v) { return !v.loop && ++v.frames > 1; });
    }
    std::vector<std::string> takePlayed() {
        std::vector<std::string> out;
        out.swap(played);
        return out;
    }
    std::vector<std::string> played;

private:
    struct Voice {
        uint64_t source;
        bool loop;
        int frames;
    };
    std::vector<Voice> _playing;
};

}  // namespace tw
