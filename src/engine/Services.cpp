#include "engine/Services.h"

namespace tw {

KeyValueStore* Services::store = nullptr;
Device* Services::device = nullptr;
Random* Services::random = nullptr;
SceneLoader* Services::scenes = nullptr;
Http* Services::http = nullptr;
Notifications* Services::notifications = nullptr;

}  // namespace tw
