// The web build's platform glue, run before the game (emcc --pre-js):
// - saves: the data folder /data is the browser's IndexedDB (IDBFS), read in before the game
//   starts; every save ends by renaming its finished temporary file over the save (the
//   preference store and the store record both do), so each rename into /data writes the folder
//   back to IndexedDB at once. Writes that arrive while one is under way are folded into one more.
//   When the storage cannot be read (blocked, broken), nothing is written back: the old saves
//   stay for a later session rather than being replaced by a fresh start. Either way, a save
//   that does not reach the storage is reported to the game, which tells the player once. A page
//   whose game another page has taken over (app/web/page.js) writes nothing more.
// - sound: browsers keep audio muted until a gesture; the first touch, click or key resumes
//   every audio context the game opened, and the page keeps trying until they play. A page out
//   of sight (another tab or app, the phone locked) is silent: its frames stop, but the audio
//   contexts would play on, the music looping; the contexts that played resume when it shows.
Module.saves = { pending: 0, flushed: 0, failed: 0, lastError: '', unread: false, handedOver: false };

function reportSaveFailed() {
  if (Module._lotwhirl_save_failed) Module._lotwhirl_save_failed();
}

Module.flushSaves = function (done) {
  var saves = Module.saves;
  if (saves.handedOver) {
    if (done) done();
    return;
  }
  // Saves that could not be read in are never written over with what this session knows.
  if (saves.unread) {
    reportSaveFailed();
    if (done) done();
    return;
  }
  if (saves.pending > 0) {
    saves.again = true;
    if (done) (saves.waiting = saves.waiting || []).push(done);
    return;
  }
  saves.pending = 1;
  FS.syncfs(false, function (err) {
    saves.pending = 0;
    if (err) {
      saves.failed++;
      saves.lastError = String(err);
      reportSaveFailed();
      console.warn('Lotwhirl: saving to the browser storage failed: ' + err);
    } else {
      saves.flushed++;
    }
    var waiting = saves.waiting || [];
    saves.waiting = [];
    if (done) waiting.unshift(done);
    if (saves.again) {
      saves.again = false;
      Module.flushSaves(function () { waiting.forEach(function (f) { f(); }); });
    } else {
      waiting.forEach(function (f) { f(); });
    }
  });
};

Module.preRun = (Module.preRun || []).concat(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('lotwhirl-saves');
  FS.syncfs(true, function (err) {
    if (err) {
      Module.saves.unread = true;
      Module.saves.lastError = String(err);
      console.warn('Lotwhirl: the saves in the browser storage could not be read; they are left as they are ' +
                   'and this session is not saved: ' + err);
    }
    removeRunDependency('lotwhirl-saves');
  });
  var rename = FS.rename;
  FS.rename = function (from, to) {
    rename(from, to);
    if (String(to).indexOf('/data/') === 0) Module.flushSaves();
  };
});

Module.audioContexts = function () {
  var list = [];
  if (typeof AL !== 'undefined' && AL.contexts)
    for (var id in AL.contexts) if (AL.contexts[id] && AL.contexts[id].audioCtx) list.push(AL.contexts[id].audioCtx);
  return list;
};

(function unlockAudioOnGesture() {
  if (typeof window === 'undefined') return;
  var events = ['touchend', 'pointerup', 'mousedown', 'keydown'];
  function unlock() {
    var contexts = Module.audioContexts();
    var muted = contexts.filter(function (c) { return c.state !== 'running'; });
    muted.forEach(function (c) { c.resume(); });
    if (contexts.length > 0 && muted.length === 0)
      events.forEach(function (e) { window.removeEventListener(e, unlock, true); });
  }
  events.forEach(function (e) { window.addEventListener(e, unlock, true); });
})();

(function quietWhileHidden() {
  if (typeof document === 'undefined') return;
  var held = [];
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') {
      held = Module.audioContexts().filter(function (c) { return c.state === 'running'; });
      held.forEach(function (c) { c.suspend(); });
    } else {
      // A page whose game has moved to another tab stays silent.
      if (!Module.saves.handedOver) held.forEach(function (c) { c.resume(); });
      held = [];
    }
  });
})();
