#pragma once
#include <string>

namespace tw {

// Copies the save folder to IndexedDB (FS.syncfs) after a write: one copy in flight at a
// time, and a write that comes while one runs marks the folder dirty for one more. The page
// also starts a copy when it is hidden or closed (see platform/web/prerun.js).
void requestSaveSync();

// The save's mirror in the page's localStorage: handed to the browser at once, so a write
// the game was told is done outlives a tab closed before IndexedDB finished. Empty when none.
void putSaveMirror(const std::string& text);
std::string getSaveMirror();

}  // namespace tw
