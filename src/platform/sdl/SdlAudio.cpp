/*
 * Plays clips by name through SDL_mixer, with one voice per source. play() starts a finished clip
 * at once; otherwise it parks the request in _waiting and _load() has the library make the
 * samples, which arrive in _made. update() has to run regularly, since it alone turns those
 * samples into chunks and starts the parked requests. Workers share only the library and _made
 * with the calling thread, the latter under _mutex.
 */
#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

#include <algorithm>

#include "platform/resources/ResourceLibrary.h"

namespace tw {

namespace {
constexpr int kChannels = 32;
}

SdlAudio::SdlAudio(ResourceLibrary& library) : _library(library) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        spdlog::warn("no sound: {} (the game runs silently)", SDL_GetError());
        return;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        spdlog::warn("no sound device: {} (the game runs silently)", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(kChannels);
    _open = true;
}

SdlAudio::~SdlAudio() {
    // Workers reach the library, _mutex and _made through this object, so they must end before its
    // members go, even if a clip is still being made.
    for (auto& [name, t] : _workers)
        if (t.joinable()) t.join();
    if (_open) {
        Mix_HaltChannel(-1);
        for (auto& [name, c] : _clips)
            if (c.chunk) Mix_FreeChunk(c.chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudio::_load(const std::string& clip) {
    // A clip stays in _loading until update() has joined its worker, so a new thread is never
    // assigned over a joinable one, which would terminate the program.
    if (_clips.count(clip) || _loading.count(clip)) return;
    _loading.insert(clip);
#ifdef __EMSCRIPTEN__
    // No threads in the browser build: update() makes one queued clip per frame.
    _queued.push_back(clip);
    return;
#endif
    _workers[clip] = std::thread([this, clip] {
        auto pcm = _library.sound(clip);
        std::unique_ptr<Pcm> p = pcm ? std::make_unique<Pcm>(std::move(*pcm)) : nullptr;
        std::lock_guard<std::mutex> lock(_mutex);
        _made.emplace_back(clip, std::move(p));
    });
}

void SdlAudio::prepare(const std::string& clip) {
    if (_open && !clip.empty()) _load(clip);
}

void SdlAudio::_start(uint64_t source, Mix_Chunk* chunk, float volume, bool loop) {
    stop(source);
    int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (ch < 0) return;  // every channel busy: this sound is skipped
    // A volume of 0.5 gives 64 of 128; 1.5 would give 192 and is held at 128.
    Mix_Volume(ch, std::clamp(int(volume * MIX_MAX_VOLUME), 0, MIX_MAX_VOLUME));
    _voices[source] = {ch, chunk};
}

void SdlAudio::play(uint64_t source, const std::string& clip, float volume, bool loop) {
    if (!_open) return;
    auto it = _clips.find(clip);
    if (it != _clips.end()) {
        if (it->second.chunk) _start(source, it->second.chunk, volume, loop);
        return;
    }
    // Each source has at most one parked request, the newest. Whatever the source is playing goes
    // on until _start() replaces it.
    std::erase_if(_waiting, [&](const Waiting& w) { return w.source == source; });
    _waiting.push_back({source, clip, volume, loop});
    _load(clip);
}

void SdlAudio::stop(uint64_t source) {
    std::erase_if(_waiting, [&](const Waiting& w) { return w.source == source; });
    auto it = _voices.find(source);
    if (it == _voices.end()) return;
    // The channel may since play another source's chunk.
    if (_open && Mix_Playing(it->second.channel) && Mix_GetChunk(it->second.channel) == it->second.chunk)
        Mix_HaltChannel(it->second.channel);
    _voices.erase(it);
}

bool SdlAudio::isPlaying(uint64_t source) {
    for (auto& w : _waiting)
        if (w.source == source) return true;
    auto it = _voices.find(source);
    if (it == _voices.end() || !_open) return false;
    return Mix_Playing(it->second.channel) && Mix_GetChunk(it->second.channel) == it->second.chunk;
}

void SdlAudio::stopAll() {
    _waiting.clear();
    if (_open) Mix_HaltChannel(-1);
    _voices.clear();
}

void SdlAudio::update(float realDt) {
    // A sound effect that waited too long for its clip would come too late to mean anything.
    for (auto& w : _waiting) w.age += realDt;
    // Loops wait as long as it takes. This runs before new clips are collected, so an effect aged
    // 0.35 s is dropped even if its clip arrives in this call.
    std::erase_if(_waiting, [](const Waiting& w) { return !w.loop && w.age > 0.3f; });
#ifdef __EMSCRIPTEN__
    if (!_queued.empty()) {
        std::string clip = _queued.front();
        _queued.erase(_queued.begin());
        auto pcm = _library.sound(clip);
        _made.emplace_back(clip, pcm ? std::make_unique<Pcm>(std::move(*pcm)) : nullptr);
    }
#endif
    std::vector<std::pair<std::string, std::unique_ptr<Pcm>>> made;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        made.swap(_made);
    }
    if (made.empty()) return;
    for (auto& [name, pcm] : made) {
        _loading.erase(name);
        auto worker = _workers.find(name);
        if (worker != _workers.end()) {
            worker->second.join();  // it has handed over its result: done or about to be
            _workers.erase(worker);
        }
        Clip c;
        if (pcm && !pcm->samples.empty() && pcm->channels == 2 && pcm->sampleRate == 44100) {
            // The chunk points into the samples without copying them, so the Pcm must outlive it.
            // Moving the unique_ptr below leaves the samples at the same address.
            c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(pcm->samples.data()),
                                        Uint32(pcm->samples.size() * sizeof(int16_t)));
            c.pcm = std::move(pcm);
        } else if (pcm) {
            spdlog::warn("sound '{}' is not 44.1 kHz stereo; skipped", name);
        }
        // Failures are stored too, with a null chunk: later play() calls return quietly and the
        // clip is not made again.
        _clips[name] = std::move(c);
    }
    // Moved out first because _start() calls stop(), which erases from _waiting and would
    // invalidate a loop over it.
    auto waiting = std::move(_waiting);
    _waiting.clear();
    for (auto& w : waiting) {
        auto it = _clips.find(w.clip);
        if (it == _clips.end())
            _waiting.push_back(w);
        else if (it->second.chunk)
            _start(w.source, it->second.chunk, w.volume, w.loop);
    }
}

void SdlAudio::suspend(bool on) {
    if (_open) SDL_PauseAudio(on ? 1 : 0);
}

}  // namespace tw
