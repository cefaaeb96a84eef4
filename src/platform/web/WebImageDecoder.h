#pragma once
#include <memory>

#include "engine/ImageDecoder.h"

namespace tw {

class ResourceLibrary;
class TaskQueue;

// Downloaded pictures in the browser, which has no worker threads here: each one is decoded
// on the main thread on a later frame (one a frame), and answered through the task queue.
class WebImageDecoder : public ImageDecoder {
public:
    WebImageDecoder(TaskQueue& tasks, ResourceLibrary* library);
    ~WebImageDecoder() override;

    void decode(std::string bytes, DecodeCallback done) override;
    void keep(const std::string& picture) override;
    size_t pending() const override;

private:
    struct Shared {
        size_t unanswered = 0;
    };
    TaskQueue& _tasks;
    ResourceLibrary* _library;
    std::shared_ptr<Shared> _shared = std::make_shared<Shared>();
};

}  // namespace tw
