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
        const std::string& own = OwnAvatar::avatarSprite();
        if (gameOwner && !own.empty()) {
            _showPicture(own);
            return;
        }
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
    ++_inFlight;
    ++_started;
    NodeId id = node().id();
    Services::http->getBytes(
        loadedURL, kMaxDownloadBytes,
        [id](const HttpResponse& r) {
            AvatarLoader* self = findLoader(id);
            if (!self) return;
            if (r.failed()) {
                --self->_inFlight;
                spdlog::info("avatar download failed: {}", r.errorText());
                return;
            }
            if (!Services::images) {
                --self->_inFlight;
                return;
            }
            Services::images->decode(r.body, [id](const DecodedPicture& p) {
                AvatarLoader* self = findLoader(id);
                if (!self) return;
                --self->_inFlight;
                if (!p.ok()) return;
                // Shown even when another avatar was set meanwhile.
                self->_showPicture(p.picture);
                if (self->_isGameOwner) {
                    OwnAvatar::setAvatarSprite(p.picture);
                    if (Services::images) Services::images->keep(p.picture);
                }
            });
        },
        id);
}

}  // namespace tw
