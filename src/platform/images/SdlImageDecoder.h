#pragma once
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "engine/ImageDecoder.h"
#include "platform/resources/Image.h"

struct SDL_Thread;

namespace tw {

class ResourceLibrary;
class TaskQueue;

// Decodes downloaded pictures with SDL_image on one worker thread and puts them in the resource
// library as "loaded/<n>"; the answer comes back through the engine's task queue. Used by the
// window and the headless backend alike.
class SdlImageDecoder : public ImageDecoder {
public:
    // Limits on what is decoded at all, and the side a picture is kept at (avatars are small).
    static constexpr int kMaxSourceSide = 4096;
    static constexpr long long kMaxSourcePixels = 4096LL * 4096;
    static constexpr int kKeptSide = 256;

    SdlImageDecoder(TaskQueue& tasks, ResourceLibrary* library);
    ~SdlImageDecoder() override;
    SdlImageDecoder(const SdlImageDecoder&) = delete;
    SdlImageDecoder& operator=(const SdlImageDecoder&) = delete;

    void decode(std::string bytes, DecodeCallback done) override;
    void keep(const std::string& picture) override;
    size_t pending() const override;
    // Stops the worker; later and unanswered decodes never call back.
    void shutdown();

    // The decoding itself, on the calling thread: RGBA pixels or an error text.
    static bool decodeBytes(const std::string& bytes, Image& out, std::string& error);

private:
    struct Job {
        std::string bytes;
        DecodeCallback done;
    };
    struct Shared;  // what the posted answers reach: outlives the decoder only as a weak pointer
    void _run();

    TaskQueue& _tasks;
    ResourceLibrary* _library;
    mutable std::mutex _mu;
    std::condition_variable _cv;
    std::deque<Job> _jobs;
    bool _stop = false;
    std::shared_ptr<Shared> _shared;
    // An SDL thread, not std::thread: SDL frees its per-thread error text when its own threads end.
    SDL_Thread* _worker = nullptr;
};

}  // namespace tw
