#include "account/OwnAvatar.h"

#include "engine/Persistent.h"

namespace tw {
namespace {
struct OwnAvatarPicture {
    std::string picture;
};
}  // namespace

const std::string& OwnAvatar::avatarSprite() { return Persistent::getOrCreate<OwnAvatarPicture>().picture; }

void OwnAvatar::setAvatarSprite(const std::string& picture) {
    Persistent::getOrCreate<OwnAvatarPicture>().picture = picture;
}

}  // namespace tw
