/*
 * Turns downloaded image bytes into RGBA pixels away from the calling thread. decode() queues a
 * job, the worker loop in _run() takes jobs in order of arrival, decodeBytes() checks and decodes
 * them, and a task on the engine's queue carries the result to the callback. _mu guards the jobs
 * and the stop flag; the mutex in Shared guards what the posted answers read. The worker uses the
 * task queue and the library, so both must stay alive until shutdown() has joined it.
 */
#include "platform/images/SdlImageDecoder.h"

#include <SDL.h>
#include <SDL_image.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/TaskQueue.h"
#include "platform/images/ImageHeader.h"
#include "platform/resources/ImageOps.h"
#include "platform/resources/ResourceLibrary.h"

namespace tw {

// State a posted answer still needs when it runs. alive turns false in shutdown(); unanswered
// rises in decode() and falls when the answer is delivered, so a picture already decoded but still
// waiting in the task queue counts too.
struct SdlImageDecoder::Shared {
    std::mutex mu;
    bool alive = true;
    size_t unanswered = 0;
};

SdlImageDecoder::SdlImageDecoder(TaskQueue& tasks, ResourceLibrary* library)
    : _tasks(tasks), _library(library), _shared(std::make_shared<Shared>()) {
    _worker = SDL_CreateThread(
        [](void* self) {
            static_cast<SdlImageDecoder*>(self)->_run();
            return 0;
        },
        "image decoder", this);
    if (!_worker)
        spdlog::error("image decoder: no worker thread ({}); downloaded pictures stay unshown",
                      SDL_GetError());
}

SdlImageDecoder::~SdlImageDecoder() { shutdown(); }

// May run twice, as the destructor calls it again: by then there is no worker left to join.
void SdlImageDecoder::shutdown() {
    {
        std::lock_guard lock(_mu);
        _stop = true;
        _jobs.clear();
    }
    _cv.notify_all();
    if (_worker) SDL_WaitThread(_worker, nullptr);
    _worker = nullptr;
    // Answers posted before the join may still sit in the task queue; clearing alive makes them
    // return without calling back.
    std::lock_guard lock(_shared->mu);
    _shared->alive = false;
}

void SdlImageDecoder::decode(std::string bytes, DecodeCallback done) {
    {
        std::lock_guard lock(_mu);
        // shutdown() also leaves _worker null, so without this check a late call would be answered
        // by the branch below.
        if (_stop) return;
    }
    if (!_worker) {
        // Answered like any failure, on a later frame, so no caller waits for ever.
        _tasks.post([done = std::move(done)] {
            DecodedPicture p;
            p.error = "no image decoder thread";
            if (done) done(p);
        });
        return;
    }
    {
        std::lock_guard lock(_mu);
        if (_stop) return;
        _jobs.push_back({std::move(bytes), std::move(done)});
    }
    {
        std::lock_guard lock(_shared->mu);
        ++_shared->unanswered;
    }
    _cv.notify_one();
}

void SdlImageDecoder::keep(const std::string& picture) {
    if (_library) _library->keepLoadedImage(picture);
}

size_t SdlImageDecoder::pending() const {
    std::lock_guard lock(_shared->mu);
    return _shared->unanswered;
}

// Writes to out only on success, so a caller's image survives a failure.
bool SdlImageDecoder::decodeBytes(const std::string& bytes, Image& out, std::string& error) {
    auto header = readImageHeader(bytes);
    if (!header) {
        error = "not a PNG, JPEG, GIF or BMP image";
        return false;
    }
    // Judged from the header alone, before the decoder allocates any pixels: 4096 x 4096 passes,
    // 4097 x 10 does not.
    if (header->width <= 0 || header->height <= 0 || header->width > kMaxSourceSide ||
        header->height > kMaxSourceSide ||
        static_cast<long long>(header->width) * header->height > kMaxSourcePixels) {
        error = "image too large (" + std::to_string(header->width) + " x " + std::to_string(header->height) +
                ")";
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        error = SDL_GetError();
        return false;
    }
    // The 1 hands rw over to SDL_image, which closes it whether or not the decoding works.
    SDL_Surface* raw = IMG_Load_RW(rw, 1);
    if (!raw) {
        error = std::string("cannot decode the image: ") + IMG_GetError();
        return false;
    }
    // The header may lie; the decoded size is what counts.
    if (raw->w != header->width || raw->h != header->height) {
        error = "image size differs from its header";
        SDL_FreeSurface(raw);
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!rgba) {
        error = SDL_GetError();
        return false;
    }
    Image img;
    img.width = rgba->w;
    img.height = rgba->h;
    img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
    SDL_LockSurface(rgba);
    // Copied row by row because SDL may pad its rows: pitch can exceed width * 4, while the rows
    // of img lie back to back.
    for (int y = 0; y < img.height; ++y)
        std::memcpy(img.rgba.data() + static_cast<size_t>(y) * img.width * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(img.width) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    int side = std::max(img.width, img.height);
    if (side > kKeptSide) {
        // One factor for both sides keeps the shape: 1000 x 400 gives k = 0.256 and so 256 x 102.
        // The floor of 1 is for thin pictures: 4000 x 4 would otherwise round to a height of 0.
        double k = double(kKeptSide) / side;
        img = resizeBox(img, std::max(1, int(std::lround(img.width * k))),
                        std::max(1, int(std::lround(img.height * k))));
    }
    out = std::move(img);
    return true;
}

void SdlImageDecoder::_run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(_mu);
            _cv.wait(lock, [&] { return _stop || !_jobs.empty(); });
            if (_stop) return;
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        DecodedPicture result;
        Image img;
        if (!decodeBytes(job.bytes, img, result.error)) {
            spdlog::info("downloaded picture refused: {}", result.error);
        } else if (!_library) {
            result.error = "no picture store in this run";
        } else {
            result.width = img.width;
            result.height = img.height;
            result.picture = _library->addLoadedImage(std::move(img));
        }
        _tasks.post([weak = std::weak_ptr<Shared>(_shared), done = std::move(job.done), result]() {
            auto s = weak.lock();
            if (!s) return;
            {
                std::lock_guard lock(s->mu);
                if (!s->alive) return;
                if (s->unanswered) --s->unanswered;
            }
            // Called after the lock is released, since the callback may itself call decode() or
            // pending(), which take the same mutex.
            if (done) done(result);
        });
    }
}

}  // namespace tw
