/*
 * Decodes downloaded pictures as tasks on the queue and puts the results into the resource
 * library. The state shared with each task is held weakly, so a task that outlives the decoder
 * ends without calling back.
 */
#include "platform/web/WebImageDecoder.h"

#include <spdlog/spdlog.h>

#include "engine/TaskQueue.h"
#include "platform/images/SdlImageDecoder.h"
#include "platform/resources/ResourceLibrary.h"

namespace tw {

WebImageDecoder::WebImageDecoder(TaskQueue& tasks, ResourceLibrary* library) : _tasks(tasks), _library(library) {}

WebImageDecoder::~WebImageDecoder() = default;

void WebImageDecoder::decode(std::string bytes, DecodeCallback done) {
    ++_shared->unanswered;
    // Copied so that the task need not touch this, which may be gone by then; the library itself
    // must still exist.
    ResourceLibrary* library = _library;
    _tasks.post([weak = std::weak_ptr<Shared>(_shared), library, bytes = std::move(bytes),
                 done = std::move(done)]() mutable {
        auto s = weak.lock();
        if (!s) return;  // the decoder is gone: no answer
        --s->unanswered;
        DecodedPicture result;
        Image img;
        if (!SdlImageDecoder::decodeBytes(bytes, img, result.error)) {
            spdlog::info("downloaded picture refused: {}", result.error);
        } else if (!library) {
            result.error = "no picture store in this run";
        } else {
            // Read before the move below gives img away.
            result.width = img.width;
            result.height = img.height;
            result.picture = library->addLoadedImage(std::move(img));
        }
        if (done) done(result);
    });
}

void WebImageDecoder::keep(const std::string& picture) {
    if (_library) _library->keepLoadedImage(picture);
}

size_t WebImageDecoder::pending() const { return _shared->unanswered; }

}  // namespace tw
