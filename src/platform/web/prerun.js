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
(function () {
  function flush() {
    // The game sends the account's unsaved progress (a request the page may still finish).
    if (Module._twinline_background) Module._twinline_background();
    if (Module.twinlineSave.pending()) Module.twinlineSave.sync();
  }
  addEventListener('pagehide', flush);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') flush();
  });
})();
