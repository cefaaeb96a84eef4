#pragma once
#include <memory>

#include "engine/DrawList.h"

namespace tw {

class ResourceLibrary;
class SdlRenderer;

// The headless backend's drawing: nothing per frame. A screenshot draws the list off screen
// with SDL's software renderer (no display, no window), made on the first screenshot.
class HeadlessRenderer : public Renderer {
public:
    explicit HeadlessRenderer(ResourceLibrary* library);  // nullptr: no pictures, no screenshots
    ~HeadlessRenderer() override;
    void render(const DrawList&) override { ++_frames; }
    bool screenshot(const DrawList& list, const std::string& path, std::string& error) override;
    bool hasPicture(const std::string& path) override;
    uint64_t frames() const { return _frames; }

private:
    ResourceLibrary* _library;
    std::unique_ptr<SdlRenderer> _offscreen;
    uint64_t _frames = 0;
};

}  // namespace tw
