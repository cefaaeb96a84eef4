#pragma once
#include <SDL_mixer.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/AudioOut.h"
#include "platform/resources/Pcm.h"

namespace tw {

class ResourceLibrary;

// Sound through SDL_mixer: each clip becomes a chunk (made from the library's PCM on a worker
// thread the first time it is asked for, so synthesis never stalls a frame), each audio source
// plays on its own channel. With no sound device the game runs silently after one log line.
class SdlAudio : public AudioOut {
public:
    explicit SdlAudio(ResourceLibrary& library);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    bool open() const { return _open; }
    void play(uint64_t source, const std::string& clip, float volume, bool loop) override;
    void stop(uint64_t source) override;
    bool isPlaying(uint64_t source) override;
    void stopAll() override;
    void prepare(const std::string& clip) override;
    void update(float realDt) override;
    void suspend(bool on) override;

private:
    struct Clip {
        std::unique_ptr<Pcm> pcm;  // owns the samples the chunk points into
        Mix_Chunk* chunk = nullptr;
    };
    struct Voice {
        int channel = -1;
        Mix_Chunk* chunk = nullptr;
    };
    struct Waiting {
        uint64_t source;
        std::string clip;
        float volume;
        bool loop;
        float age = 0;
    };
    void _start(uint64_t source, Mix_Chunk* chunk, float volume, bool loop);
    void _load(const std::string& clip);

    ResourceLibrary& _library;
    bool _open = false;
    std::map<std::string, Clip> _clips;
    std::map<uint64_t, Voice> _voices;
    std::vector<Waiting> _waiting;  // asked to play before their clip was made
    std::set<std::string> _loading;
    std::mutex _mutex;
    std::vector<std::pair<std::string, std::unique_ptr<Pcm>>> _made;  // from workers, under _mutex
    std::map<std::string, std::thread> _workers;
#ifdef __EMSCRIPTEN__
    std::vector<std::string> _queued;  // clips still to make, where there are no threads
#endif
};

}  // namespace tw
