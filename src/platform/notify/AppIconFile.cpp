/*
 * Gets the app icon from the resource library and saves it as a PNG. It is written under a
 * temporary name beside the target and then renamed, so a reader does not meet a half-written
 * icon.
 */
#include "platform/notify/AppIconFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/notify/ReminderFile.h"
#include "platform/resources/ResourceLibrary.h"

namespace tw {

std::filesystem::path notificationIconPath() {
    std::filesystem::path dir = reminderDir();
    // One folder above the reminders; an empty reminder path is passed on as it is.
    return dir.empty() ? dir : dir.parent_path() / "twinline.png";
}

bool writeAppIconPng(ResourceLibrary& library, const std::filesystem::path& path, int side,
                     std::string& error, bool fullBleed) {
    auto image = library.image(fullBleed ? "app_icon_full" : "app_icon", side, side);
    if (!image || image->width <= 0 || image->height <= 0) {
        error = "the app icon cannot be drawn";
        return false;
    }
    std::error_code ec;
    // A failure here is not reported by itself: saving into a missing folder fails below.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    // The surface borrows the pixels instead of copying them, so image must live until
    // SDL_FreeSurface.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(image->rgba.data(), image->width, image->height, 32,
                                                        image->width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        error = std::string("cannot make the icon: ") + SDL_GetError();
        return false;
    }
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    int rc = IMG_SavePNG(s, tmp.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) {
        error = "cannot write " + path.string() + ": " + IMG_GetError();
        return false;
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        error = "cannot write " + path.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace tw
