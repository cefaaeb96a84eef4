#include "platform/web/WebSaveSync.h"

#include <emscripten.h>

#include <cstdlib>

// The JavaScript half lives with the mount in prerun.js (Module.twinlineSave).
EM_JS(void, tw_save_sync, (), { Module.twinlineSave.sync(); });

EM_JS(void, tw_save_mirror_put, (const char* text), {
    try {
        localStorage.setItem("twinline.save", UTF8ToString(text));
    } catch (e) {
        // Full or forbidden (private mode): IndexedDB alone keeps the save then.
        if (!Module.twinlineMirrorWarned) console.warn("save mirror not written: " + e);
        Module.twinlineMirrorWarned = true;
    }
});

EM_JS(char*, tw_save_mirror_get, (), {
    var s = null;
    try {
        s = localStorage.getItem("twinline.save");
    } catch (e) {
    }
    if (s === null) return 0;
    var n = lengthBytesUTF8(s) + 1;
    var p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
});

namespace tw {

void requestSaveSync() { tw_save_sync(); }

void putSaveMirror(const std::string& text) { tw_save_mirror_put(text.c_str()); }

std::string getSaveMirror() {
    char* p = tw_save_mirror_get();
    if (!p) return {};
    std::string s(p);
    std::free(p);
    return s;
}

}  // namespace tw
