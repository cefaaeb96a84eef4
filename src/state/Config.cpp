/*
 * Gives the rest of the game its access to the store, the device and the scene loader through
 * Services, and works out the links and difficulty values. Services are looked up on each call and
 * may be missing: the code then falls back to memory, zero, false or a logged error instead of
 * dereferencing null. Links come from Settings, except that a browser's page address changes the
 * share and rating links.
 */
#include "state/Config.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/MemoryStore.h"
#include "engine/Services.h"
#include "state/Settings.h"

namespace tw {

// The fallback is one static object, so values written without a store can be read back until the
// program ends. The lookup is repeated per call, so a store wired later is used from then on,
// without the values held in the fallback.
KeyValueStore& Config::_store() {
    if (Services::store) return *Services::store;
    // A tool or test that wired no store runs without saving rather than
    // dereferencing nothing.
    static MemoryStore fallback;
    static bool warned = false;
    if (!warned) {
        warned = true;
        spdlog::error("config: no key-value store is wired; progress will not be saved");
    }
    return fallback;
}

int Config::_getInt(const char* key, int def) { return _store().getInt(key, def); }

void Config::_setInt(const char* key, int v) { _store().setInt(key, v); }

int Config::difficultyIndex(int difficulty) {
    // The table has five entries, so 7 becomes 4 and -1 becomes 0.
    return std::clamp(difficulty, 0, static_cast<int>(expMoveBonus.size()) - 1);
}

int Config::expMoveBonusAt(int difficulty) { return expMoveBonus[difficultyIndex(difficulty)]; }

const char* Config::difficultyKey(int difficulty) { return difficultyKeys[difficultyIndex(difficulty)]; }

void Config::resetInMemoryState() {
    currentCollection.clear();
    gameMode = GameMode::classic;
    gameDifficulty = 1;
    // Runs last because the prefix is built from the mode and difficulty set above.
    _rebuildPrefix();
}

std::string Config::rateiOSURL() { return Settings::getString("rateiOSURL"); }
std::string Config::rateAndroidURL() { return Settings::getString("rateAndroidURL"); }
std::string Config::rateWebURL() { return Settings::getString("rateWebURL"); }
std::string Config::facebookShareURL() {
    // In a browser the player shares the page they play on, not the store's address.
    const std::string page = Services::device ? Services::device->pageAddress() : std::string();
    if (page.empty()) return Settings::getString("facebookShareURL");
    std::string encoded;
    // Unsigned, because a negative char would be invalid for std::isalnum and would index hex out
    // of bounds.
    for (unsigned char c : page) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            encoded += static_cast<char>(c);
        } else {
            static const char* hex = "0123456789ABCDEF";
            encoded += '%';
            // The high four bits come first, then the low four: '/' is 0x2F and becomes "%2F".
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    return "https://www.facebook.com/sharer/sharer.php?u=" + encoded;
}
std::string Config::facebookPageURL() { return Settings::getString("facebookPageURL"); }
std::string Config::googlePlusShareURL() { return Settings::getString("googlePlusShareURL"); }

std::string Config::rateURL() {
    // A browser on a phone has no store scheme to follow: the web page, whatever the phone.
    if (Services::device && !Services::device->pageAddress().empty()) return rateWebURL();
    if (isIOS()) return rateiOSURL();
    if (isAndroid()) return rateAndroidURL();
    return rateWebURL();
}

int Config::getCurrentTimeStamp() {
    if (!Services::device) {
        static bool said = false;
        // std::exchange returns the old flag while setting it, so the error is logged on the first
        // call only.
        if (!std::exchange(said, true)) spdlog::error("config: no device is wired; the time reads as 0");
        return 0;
    }
    const int64_t now = Services::device->utcNowSeconds();
    // The store and the server carry the stamp as a 32-bit integer.
    return static_cast<int32_t>(now);
}

bool Config::isConnectedInternet() { return Services::device && Services::device->isConnectedInternet(); }

// Without a device both platform checks answer false, so rateURL() ends at the web link.
bool Config::isIOS() { return Services::device && Services::device->platform() == PlatformKind::IOS; }

bool Config::isAndroid() { return Services::device && Services::device->platform() == PlatformKind::Android; }

void Config::loadScene(const std::string& sceneString) {
    if (!Services::scenes) {
        spdlog::error("config: no scene loader is wired; cannot load scene '{}'", sceneString);
        return;
    }
    Services::scenes->loadScene(sceneString);
}

}  // namespace tw
