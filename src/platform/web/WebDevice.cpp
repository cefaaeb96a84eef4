#include "platform/web/WebDevice.h"

#include <emscripten.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "engine/KeyValueStore.h"
#include "platform/device/DeviceIdFile.h"
#include "platform/device/LinkPolicy.h"
#include "platform/device/LocaleLanguage.h"

EM_JS(void, tw_open_tab, (const char* url), {
    // noopener: the new page gets no handle back to the game's page.
    window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
});

// Quitting leaves the page the way the player came, past the entry the back key keeps pushed;
// a page opened first (or installed) has nowhere to go back to and stays.
EM_JS(void, tw_leave_page, (), {
    Module.twinlineLeaving = true;
    history.go(-2);
    setTimeout(function() { Module.twinlineLeaving = false; }, 1000);  // still here: nowhere to go
});

EM_JS(int, tw_online, (), { return navigator.onLine ? 1 : 0; });

// The page's own address, without the query and the fragment.
EM_JS(char*, tw_page_address, (), {
    var s = location.protocol === "file:" ? "" : location.origin + location.pathname;
    var n = lengthBytesUTF8(s) + 1;
    var p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
});

// The phone's own share sheet with the page's address, where the browser has one (inside the
// tap's activation); else, or when the browser refuses it, the link in a new tab. A player who
// closes the sheet has chosen: nothing else opens.
EM_JS(void, tw_share, (const char* url), {
    var link = UTF8ToString(url);
    var open = function() { window.open(link, "_blank", "noopener,noreferrer"); };
    var page = location.origin + location.pathname;
    var data = {title: document.title, url: page};
    if (!navigator.share || (navigator.canShare && !navigator.canShare(data))) return open();
    Module.twinlineShared = (Module.twinlineShared | 0) + 1;
    navigator.share(data).catch(function(e) { if (e && e.name !== "AbortError") open(); });
});

EM_JS(char*, tw_browser_text, (int which), {
    var s = which == 0 ? (navigator.language || "en") : (navigator.userAgent || "");
    var n = lengthBytesUTF8(s) + 1;
    var p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
});

namespace tw {
namespace {

std::string browserText(int which) {
    char* p = tw_browser_text(which);
    std::string s(p ? p : "");
    std::free(p);
    return s;
}

}  // namespace

void WebDevice::openUrl(const std::string& url) {
    if (!isOpenableLink(url)) {
        spdlog::warn("link refused: {}", url.substr(0, 80));
        return;
    }
    tw_open_tab(url.c_str());
}

bool WebDevice::isConnectedInternet() { return tw_online() != 0; }

PlatformKind WebDevice::platform() {
    const std::string ua = browserText(1);
    if (ua.find("Android") != std::string::npos) return PlatformKind::Android;
    if (ua.find("iPhone") != std::string::npos || ua.find("iPad") != std::string::npos) return PlatformKind::IOS;
    return PlatformKind::Desktop;
}

std::string WebDevice::language() {
    std::string tag = browserText(0);  // "vi-VN"
    for (char& c : tag)
        if (c == '-') c = '_';
    return languageFromLocale(tag);
}

std::string WebDevice::deviceId() {
    std::string id = _store.getString(kDeviceIdKey);
    if (id.size() == 32) return id;
    id = newDeviceId();  // crypto.getRandomValues underneath
    _store.setString(kDeviceIdKey, id);
    return id;
}

int64_t WebDevice::utcNowSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

Device::LocalTime WebDevice::localNow() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string WebDevice::pageAddress() {
    char* p = tw_page_address();
    std::string s(p ? p : "");
    std::free(p);
    return s;
}

void WebDevice::shareLink(const std::string& url) {
    if (!isOpenableLink(url)) {
        spdlog::warn("link refused: {}", url.substr(0, 80));
        return;
    }
    tw_share(url.c_str());
}

void WebDevice::quit() {
    spdlog::info("quit: back to the page before the game");
    tw_leave_page();
}

}  // namespace tw
