// The page of the web build: it downloads the game with a progress bar, shapes the canvas for the
// game's orientation, turns the browser's back gesture into the game's back action, registers the
// service worker that lets the game start offline, and offers tests the game's dump.
//
// Sections: options; the canvas and orientation; back; loading; the page's functions for tests.
(function () {
  'use strict';
  var canvas = document.getElementById('canvas');
  var screens = {
    loading: document.getElementById('loading'),
    turn: document.getElementById('turn'),
    closed: document.getElementById('closed'),
    elsewhere: document.getElementById('elsewhere'),
    failed: document.getElementById('failed'),
  };
  var timing = { start: performance.now(), downloaded: 0, firstFrame: 0 };

  // ---- options ----

  // The address's options (?seed=1&ads=none) become the game's (--seed 1 --ads none).
  function gameArguments() {
    var args = [];
    new URLSearchParams(location.search).forEach(function (value, name) {
      if (/^[a-z-]+$/.test(name)) args.push('--' + name, value);
    });
    return args;
  }

  // ---- the canvas and orientation ----

  var wantLandscape = null;  // the game's orientation; null until it asks
  // A phone or tablet: its main pointer is a finger (a laptop with a touch screen is not one).
  var touchDevice = matchMedia('(pointer: coarse)').matches;

  // The canvas fills the view's safe area (clear of a notch, rounded corners and a home bar: the
  // page asks to cover the whole screen, so the browser leaves that to us) when the view has the
  // game's orientation. Otherwise it takes the game's shape inside it (the phone's proportions,
  // turned): a desktop browser shows it letterboxed, a phone shows "turn your phone" over it
  // until it is turned.
  var safeArea = document.getElementById('safe');
  function shapeCanvas() {
    var vw = window.innerWidth, vh = window.innerHeight;
    var safe = safeArea.getBoundingClientRect();
    var viewLandscape = vw > vh;
    var landscape = wantLandscape === null ? viewLandscape : wantLandscape;
    var w = safe.width, h = safe.height;
    if (landscape !== viewLandscape) {
      var ratio = Math.min(Math.max(Math.max(vw, vh) / Math.min(vw, vh), 16 / 10), 22 / 9);
      if (landscape) { w = Math.min(w, h * ratio); h = w / ratio; }
      else { h = Math.min(h, w * ratio); w = h / ratio; }
    }
    w = Math.floor(w); h = Math.floor(h);
    var style = canvas.style;
    var changed = style.width !== w + 'px' || style.height !== h + 'px';
    style.width = w + 'px';
    style.height = h + 'px';
    style.left = Math.floor(safe.left + (safe.width - w) / 2) + 'px';
    style.top = Math.floor(safe.top + (safe.height - h) / 2) + 'px';
    var turn = touchDevice && landscape !== viewLandscape;
    screens.turn.style.display = turn ? 'flex' : 'none';
    screens.turn.classList.toggle('to-landscape', landscape);
    // SDL sizes the canvas's pixels (CSS size times the pixel ratio) on a resize of the window.
    if (changed) window.dispatchEvent(new Event('resize'));
  }

  // An installed game in full screen can hold its orientation; where the browser refuses, the
  // "turn your phone" screen does the work.
  function lockOrientation() {
    var standalone = matchMedia('(display-mode: fullscreen), (display-mode: standalone)').matches;
    if (!standalone || wantLandscape === null || !screen.orientation || !screen.orientation.lock) return;
    screen.orientation.lock(wantLandscape ? 'landscape' : 'portrait').catch(function () {});
  }

  window.addEventListener('resize', function (e) { if (e.isTrusted) shapeCanvas(); });
  window.addEventListener('orientationchange', shapeCanvas);
  // No page zoom by pinch or double tap, no scroll, no long-press menu while playing.
  ['gesturestart', 'gesturechange', 'dblclick', 'contextmenu'].forEach(function (name) {
    document.addEventListener(name, function (e) { e.preventDefault(); }, { passive: false });
  });
  document.addEventListener('touchmove', function (e) { e.preventDefault(); }, { passive: false });
  document.addEventListener('wheel', function (e) { if (e.ctrlKey) e.preventDefault(); }, { passive: false });

  // ---- back ----

  // The browser's back (a phone's back gesture) steps back inside the game: an entry of our own
  // sits on top of the page in the history and each back press comes back to it. Browsers count
  // only entries made after a gesture, so it is made at the first touch. Once the game has ended
  // (closed, or stopped by a fault) the back leaves the page as on any other: our entry is
  // stepped off and no new one is made.
  var backArmed = false, backReleased = false;
  function armBack() {
    if (backArmed || backReleased) return;
    backArmed = true;
    history.pushState({ lotwhirl: 'game' }, '');
  }
  function releaseBack() {
    if (backReleased) return;
    backReleased = true;
    if (backArmed) history.back();
  }
  window.addEventListener('popstate', function () {
    if (!backArmed || backReleased || !window.Module || !Module.calledRun) return;
    Module._lotwhirl_back();
    history.pushState({ lotwhirl: 'game' }, '');
  });
  ['touchend', 'mouseup', 'keyup'].forEach(function (name) { window.addEventListener(name, armBack, true); });
  // Saves are written to the browser's storage as they happen; a page going out of sight writes
  // once more, so nothing under way is lost when the tab is closed.
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden' && window.Module && Module.flushSaves && Module.calledRun) Module.flushSaves();
  });

  // ---- loading ----

  function setProgress(done, total, text) {
    document.getElementById('fill').style.width = (total > 0 ? Math.min(100, (100 * done) / total) : 0) + '%';
    document.getElementById('status').textContent = text;
  }

  function fail(reason) {
    releaseBack();
    screens.loading.style.display = 'none';
    screens.failed.style.display = 'flex';
    document.getElementById('reason').textContent = reason;
  }
  document.getElementById('retry').onclick = function () { location.reload(); };
  document.getElementById('again').onclick = function () { location.reload(); };
  document.getElementById('here').onclick = function () { location.reload(); };

  // ---- one game at a time ----

  // Two pages of the game would each write their saves over the other's (a page left open in a
  // tab would put its older progress back when it is closed). The page opened last takes the
  // game over, holding a lock of this site for as long as it lives; the page it took it from
  // stops, writes nothing more and offers to play there again (which takes the game back).
  var handedOver = false;
  function holdTheGame() {
    if (!navigator.locks) return Promise.resolve();
    return new Promise(function (granted) {
      navigator.locks.request('lotwhirl-game', { steal: true }, function () {
        granted();
        return new Promise(function () {});
      }).catch(function () {
        handedOver = true;
        if (window.Module) {
          if (Module.saves) Module.saves.handedOver = true;
          if (Module.calledRun) Module.pauseMainLoop();
          if (Module.audioContexts) Module.audioContexts().forEach(function (c) { c.suspend(); });
        }
        releaseBack();
        screens.elsewhere.style.display = 'flex';
      });
    });
  }

  // Fetches a file of the game with its progress reported as bytes arrive.
  function download(name, expectedBytes, onBytes) {
    return fetch(name).then(function (response) {
      if (!response.ok) throw new Error(name + ': ' + response.status);
      if (!response.body || !response.body.getReader) return response.arrayBuffer();
      var reader = response.body.getReader(), chunks = [], received = 0;
      function pump() {
        return reader.read().then(function (step) {
          if (step.done) {
            var all = new Uint8Array(received), at = 0;
            chunks.forEach(function (c) { all.set(c, at); at += c.length; });
            return all.buffer;
          }
          chunks.push(step.value);
          received += step.value.length;
          onBytes(Math.min(received, expectedBytes));
          return pump();
        });
      }
      return pump();
    });
  }

  function start(files) {
    var big = files.filter(function (f) { return /\.(wasm|data)$/.test(f.name); });
    var total = big.reduce(function (sum, f) { return sum + f.size; }, 0);
    var got = {};
    function report() {
      var done = Object.keys(got).reduce(function (sum, k) { return sum + got[k]; }, 0);
      setProgress(done, total, 'Loading… ' + Math.round((100 * done) / Math.max(1, total)) + '%');
    }
    return Promise.all(big.map(function (f) {
      return download(f.name, f.size, function (bytes) { got[f.name] = bytes; report(); });
    })).then(function (buffers) {
      if (handedOver) return;
      timing.downloaded = performance.now();
      setProgress(total, total, 'Starting…');
      var byName = {};
      big.forEach(function (f, i) { byName[f.name] = buffers[i]; });
      window.Module = {
        canvas: canvas,
        arguments: gameArguments(),
        wasmBinary: byName['lotwhirl.wasm'],
        getPreloadedPackage: function (name) { return byName[name.split('/').pop()]; },
        page: {
          shapeCanvas: function (landscape) {
            wantLandscape = landscape;
            shapeCanvas();
            lockOrientation();
          },
          firstFrame: function () {
            timing.firstFrame = performance.now();
            screens.loading.style.display = 'none';
          },
          turnAsked: function () { return screens.turn.style.display === 'flex'; },
          closed: function () {
            releaseBack();
            screens.closed.style.display = 'flex';
          },
        },
        print: function (text) { console.log(text); },
        printErr: function (text) { console.warn(text); },
        onAbort: function (what) { fail('The game stopped: ' + what); },
      };
      shapeCanvas();
      var script = document.createElement('script');
      script.src = 'lotwhirl.js';
      script.onerror = function () { fail('lotwhirl.js could not be loaded.'); };
      document.body.appendChild(script);
    });
  }

  holdTheGame()
    .then(function () { return fetch('files.json'); })
    .then(function (r) { if (!r.ok) throw new Error('files.json: ' + r.status); return r.json(); })
    .then(function (list) { return start(list.files); })
    .catch(function (e) { fail('The game could not be downloaded (' + e.message + ').'); });

  // Once the game has run here, the service worker keeps its files for offline starts.
  if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(function (e) {
    console.warn('Lotwhirl: no offline start: ' + e);
  });

  // ---- the page's functions for tests ----

  function call(name, types, args) {
    return Module.ccall(name, 'string', types, args);
  }
  // Screen pixels of the game (origin bottom-left) to the page's CSS pixels (origin top-left).
  function toPage(point) {
    var r = canvas.getBoundingClientRect();
    var sx = canvas.width / r.width, sy = canvas.height / r.height;
    return { x: r.left + point[0] / sx, y: r.top + (canvas.height - point[1]) / sy };
  }
  window.lotwhirl = {
    ready: function () { return !!(window.Module && Module.calledRun && timing.firstFrame); },
    dump: function () { return JSON.parse(call('lotwhirl_dump', [], [])); },
    // Screen pixels of the game (the dump's boxes and points) in page pixels.
    toPage: toPage,
    // Where the puzzle car of entry `index` stands, in page pixels; null when it is not on the lot.
    carPoint: function (index) {
      var p = JSON.parse(call('lotwhirl_car_point', ['number'], [index]));
      return p ? toPage(p) : null;
    },
    saves: function () { return window.Module && Module.saves; },
    audio: function () {
      return window.Module && Module.audioContexts ? Module.audioContexts().map(function (c) { return c.state; }) : [];
    },
    timing: timing,
    turnShown: function () { return screens.turn.style.display === 'flex'; },
    canvasSize: function () { return [canvas.width, canvas.height]; },
  };
})();
