/*
 * Holds the own avatar picture and the state of its one download in a Persistent object, outside
 * any single control. The caller that gets true from beginDownload must later call endDownload, or
 * later callers keep queueing.
 */
#include "account/OwnAvatar.h"

#include <utility>

#include "engine/Persistent.h"

namespace tw {
namespace {
struct OwnAvatarPicture {
    std::string picture;
    bool downloading = false;
    std::vector<uint64_t> waiters;
};
}  // namespace

const std::string& OwnAvatar::avatarSprite() { return Persistent::getOrCreate<OwnAvatarPicture>().picture; }

void OwnAvatar::setAvatarSprite(const std::string& picture) {
    Persistent::getOrCreate<OwnAvatarPicture>().picture = picture;
}

bool OwnAvatar::beginDownload(uint64_t waiter) {
    auto& own = Persistent::getOrCreate<OwnAvatarPicture>();
    if (!own.downloading) {
        own.downloading = true;
        return true;
    }
    own.waiters.push_back(waiter);
    return false;
}

std::vector<uint64_t> OwnAvatar::endDownload() {
    auto& own = Persistent::getOrCreate<OwnAvatarPicture>();
    own.downloading = false;
    // Hands the list over and leaves it empty, so the next download starts without old waiters.
    return std::exchange(own.waiters, {});
}

}  // namespace tw
