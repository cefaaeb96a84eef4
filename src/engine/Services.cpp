/*
 * Holds the process-wide service pointers, null until something wires them, and reports by name
 * which are still null.
 */
#include "engine/Services.h"

namespace tw {

KeyValueStore* Services::store = nullptr;
Device* Services::device = nullptr;
Random* Services::random = nullptr;
SceneLoader* Services::scenes = nullptr;
Http* Services::http = nullptr;
Notifications* Services::notifications = nullptr;
ImageDecoder* Services::images = nullptr;
TextPattern* Services::patterns = nullptr;
AssetSource* Services::assets = nullptr;

// The images and patterns pointers are not checked, so a run with either unset can still get an
// empty list.
std::vector<std::string> Services::missing() {
    std::vector<std::string> out;
    if (!store) out.push_back("store");
    if (!device) out.push_back("device");
    if (!random) out.push_back("random");
    if (!scenes) out.push_back("scenes");
    if (!assets) out.push_back("assets");
    if (!http) out.push_back("http");
    if (!notifications) out.push_back("notifications");
    return out;
}

}  // namespace tw
