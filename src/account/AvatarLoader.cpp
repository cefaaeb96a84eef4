/*
 * Draws an avatar value on a control's image, either from the built-in pictures or by download and
 * decoding. Requests carry the node's id, and each callback looks the control up again, because
 * its object may be gone when the answer comes. Downloads of the player's own picture also go
 * through OwnAvatar, which lets one request serve several controls. Once such a download has
 * begun, each way out of the callbacks must end it.
 */
#include "account/AvatarLoader.h"

#include <spdlog/spdlog.h>

#include <cctype>

#include "account/OwnAvatar.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/Services.h"
#include "state/Config.h"

namespace tw {

TW_REGISTER_CONTROLLER(AvatarLoader);

namespace {

// Only s is lowered, so the prefix must be given in lower case. The cast keeps bytes above 127
// from reaching tolower as negative values, which is undefined.
bool startsWithNoCase(const std::string& s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// The loader that asked, if its object is still in the running scene.
AvatarLoader* findLoader(NodeId id) {
    Engine* e = Engine::current();
    if (!e) return nullptr;
    Node* n = e->scene().findById(id);
    return n && !n->isDestroyed() ? n->controller<AvatarLoader>() : nullptr;
}

}  // namespace

bool isDownloadableAvatarURL(const std::string& url) {
    return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://");
}

void AvatarLoader::awake() {
    std::string name = props().is_object() ? props().value("avatarImg", std::string()) : std::string();
    // With no name given, the control draws on its own node; a name that is not found ends the
    // same way, with a warning.
    avatarImg = name.empty() ? &node() : node().find(name);
    if (!avatarImg) {
        spdlog::warn("avatar loader '{}': no image '{}' under it; it draws on itself", node().name(), name);
        avatarImg = &node();
    }
}

void AvatarLoader::setAvatarURL(const std::string& url, bool gameOwner) {
    _isGameOwner = gameOwner;
    _avatarURL = url;
    if (url.empty() || url == "0") {
        _showResource("avatar/0");
    } else if (url.size() > 2) {
        // Length decides the route: "7" and "12" are built-in pictures, while three characters or
        // more count as an address. For the player's own avatar a stored picture wins over the
        // address, so it needs no request and shows offline too.
        const std::string& own = OwnAvatar::avatarSprite();
        if (gameOwner && !own.empty()) {
            _showPicture(own);
            return;
        }
        // Offline, the image keeps whatever it showed before.
        if (Config::isConnectedInternet()) _loadImage(url);
    } else {
        _showResource("avatar/" + url);
    }
}

void AvatarLoader::_showResource(const std::string& path) {
    if (avatarImg) avatarImg->setSprite(path);
}

void AvatarLoader::_showPicture(const std::string& picture) {
    // Round, like the built-in avatars.
    if (avatarImg) avatarImg->setSprite(picture + "#disc");
}

void AvatarLoader::_loadImage(const std::string& loadedURL) {
    if (!isDownloadableAvatarURL(loadedURL)) {
        spdlog::info("avatar address is not http or https; not downloaded");
        return;
    }
    if (!Services::http || !Services::images) return;
    NodeId id = node().id();
    // The player's own picture is fetched once: a second own control waits for the first.
    const bool own = _isGameOwner;
    // Asked only after the address and the services have passed: a download marked as running with
    // no request behind it would leave later own controls waiting. On false, this control's id has
    // been queued and the running download will serve it.
    if (own && !OwnAvatar::beginDownload(id)) return;
    // Ends the own download and hands the picture to the controls that waited. A null picture
    // releases them without drawing. A waiter that has since been given another player's avatar is
    // left alone.
    auto ownDone = [own](const std::string* picture) {
        if (!own) return;
        for (NodeId w : OwnAvatar::endDownload())
            if (AvatarLoader* l = findLoader(w); l && picture && l->_isGameOwner) l->_showPicture(*picture);
    };
    ++_inFlight;
    ++_started;
    Services::http->getBytes(
        loadedURL, kMaxDownloadBytes,
        [id, ownDone](const HttpResponse& r) {
            // Even when the asking control is gone, the waiters must be released.
            AvatarLoader* self = findLoader(id);
            if (!self) return ownDone(nullptr);
            if (r.failed()) {
                --self->_inFlight;
                spdlog::info("avatar download failed: {}", r.errorText());
                return ownDone(nullptr);
            }
            if (!Services::images) {
                --self->_inFlight;
                return ownDone(nullptr);
            }
            Services::images->decode(r.body, [id, ownDone](const DecodedPicture& p) {
                // Looked up afresh, since the control may have gone while the picture was being
                // decoded.
                AvatarLoader* self = findLoader(id);
                if (!self) return ownDone(nullptr);
                --self->_inFlight;
                if (!p.ok()) return ownDone(nullptr);
                // Shown even when another avatar was set meanwhile.
                self->_showPicture(p.picture);
                if (self->_isGameOwner) {
                    OwnAvatar::setAvatarSprite(p.picture);
                    if (Services::images) Services::images->keep(p.picture);
                }
                ownDone(&p.picture);
            });
        },
        // The own download is never cancelled with its control: its end must be heard, or the
        // controls waiting for it would wait for the rest of the run.
        own ? NodeId(0) : id);
}

}  // namespace tw
