// Runs before main: the save folder on IndexedDB, read in before main so that the game reads
// its store synchronously; and the copying back after writes.
Module.twinlineSave = (function () {
  var busy = false, dirty = false, waiters = [];
  function settle() {
    if (busy || dirty) return;
    var w = waiters;
    waiters = [];
    w.forEach(function (f) { f(); });
  }
  function run() {
    busy = true;
    dirty = false;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err) console.warn('twinline: the save was not copied to IndexedDB: ' + err);
      if (dirty) run(); else settle();
    });
  }
  return {
    // After every write: one copy in flight, one more when written meanwhile.
    sync: function () {
      if (this.holdBack) return;
      dirty = true;
      if (!busy) run();
    },
    // Resolves once every write so far is in IndexedDB (the browser tests wait on it).
    synced: function () {
      return new Promise(function (resolve) { waiters.push(resolve); settle(); });
    },
    pending: function () { return busy || dirty; }
  };
})();

// Storage the browser may evict under pressure unless asked to keep it: asked once the player
// has played a level (the game calls this when a level scene is left) or once the game is
// installed. Refused, nothing changes: the save stays best-effort (docs/server.md).
Module.twinlinePersist = (function () {
  var state = { asked: false, granted: null };
  state.ask = function () {
    if (state.asked || !navigator.storage || !navigator.storage.persist) return;
    state.asked = true;
    navigator.storage.persisted().then(function (kept) {
      return kept ? true : navigator.storage.persist();
    }).then(function (granted) {
      state.granted = granted;
      if (!granted) console.info('twinline: the browser may clear the saved game under storage pressure');
    }).catch(function () { state.granted = false; });
  };
  var installed = (window.matchMedia && (matchMedia('(display-mode: standalone)').matches ||
                   matchMedia('(display-mode: fullscreen)').matches)) || navigator.standalone === true;
  if (installed) state.ask();
  addEventListener('appinstalled', state.ask);
  return state;
})();

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('twinline-save');
  var started = false;
  function start() {
    if (started) return;
    started = true;
    removeRunDependency('twinline-save');
  }
  FS.syncfs(true, function (err) {
    if (err) console.warn('twinline: the save could not be read from IndexedDB: ' + err);
    start();
  });
  // An IndexedDB that never answers (seen in headless Chromium's virtual time) must not keep
  // the game from starting: it starts from the localStorage mirror, which every write reaches
  // first. Without a mirror nothing is copied back, so the unread save is never overwritten.
  setTimeout(function () {
    if (started) return;
    var mirror = null;
    try { mirror = localStorage.getItem('twinline.save'); } catch (e) {}
    console.warn('twinline: IndexedDB did not answer; starting from the ' +
                 (mirror === null ? 'empty store, which is not copied back' : 'saved mirror'));
    if (mirror === null) Module.twinlineSave.holdBack = true;
    start();
  }, 3000);
});

// A page that is hidden may be closed without another event: start any copy still owed.
// Hidden, the game is told at once (a level pauses) and its sound context is suspended, since
// the sound runs whether frames do or not; shown again, the sound comes back if it played
// before, and a paused level waits for the player.
(function () {
  function flush() { if (Module.twinlineSave.pending()) Module.twinlineSave.sync(); }
  var hidden = false, resumeSound = false;
  function sound() { return Module.SDL2 && Module.SDL2.audioContext; }
  function setHidden(h) {
    if (h === hidden) return;
    hidden = h;
    var ctx = sound();
    if (h) {
      resumeSound = Boolean(ctx && ctx.state === 'running');
      if (resumeSound) ctx.suspend();
    } else if (ctx && resumeSound) {
      ctx.resume();
    }
    if (Module._twinline_set_hidden && Module.calledRun) Module._twinline_set_hidden(h ? 1 : 0);
  }
  addEventListener('pagehide', function () { flush(); setHidden(true); });
  addEventListener('pageshow', function () { if (document.visibilityState === 'visible') setHidden(false); });
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') flush();
    setHidden(document.visibilityState === 'hidden');
  });
})();
