/*
 * Counts frames instead of drawing them and passes screenshots to an off-screen renderer created
 * on demand.
 */
#include "platform/headless/HeadlessRenderer.h"

#include "platform/resources/ResourceLibrary.h"
#include "platform/sdl/SdlRenderer.h"

namespace tw {

HeadlessRenderer::HeadlessRenderer(ResourceLibrary* library) : _library(library) {}

HeadlessRenderer::~HeadlessRenderer() = default;

bool HeadlessRenderer::hasPicture(const std::string& path) { return _library && _library->hasImage(path); }

bool HeadlessRenderer::screenshot(const DrawList& list, const std::string& path, std::string& error) {
    if (!_library) {
        error = "screenshots need the resource library";
        return false;
    }
    // The first list fixes the size passed to the off-screen renderer; a failed creation leaves
    // the pointer null, so the next screenshot tries again.
    if (!_offscreen) {
        _offscreen = SdlRenderer::offscreen(list.width, list.height, *_library, error);
        if (!_offscreen) return false;
    }
    return _offscreen->screenshot(list, path, error);
}

}  // namespace tw
