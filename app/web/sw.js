// The service worker of the web build: it keeps every file of one build of the game in the
// browser's cache, so that once the game has been opened it starts without a network. A new build
// (its version and file list are written in below when the site is put together) replaces the old
// cache whole once all of its files are in; until then the old build keeps serving.
'use strict';
var VERSION = '@VERSION@';
var FILES = @FILES@;
var CACHE = 'lotwhirl-' + VERSION;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    // Checked with the server, so a build is never mixed; what the page has just downloaded comes
    // from the browser's HTTP cache once the server says it is current.
    return cache.addAll(FILES.map(function (name) { return new Request(name, { cache: 'no-cache' }); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k.indexOf('lotwhirl-') === 0 && k !== CACHE; })
      .map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

// The game's files come from the cache; anything else (and a file the cache lacks) from the
// network. The page's own address, with or without options, is index.html.
self.addEventListener('fetch', function (event) {
  if (event.request.method !== 'GET') return;
  var url = new URL(event.request.url);
  if (url.origin !== self.location.origin) return;
  var scope = new URL(self.registration.scope);
  var path = url.pathname.indexOf(scope.pathname) === 0 ? url.pathname.slice(scope.pathname.length) : url.pathname;
  if (path === '') path = 'index.html';
  if (FILES.indexOf(path) < 0) return;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(path).then(function (hit) { return hit || fetch(event.request); });
  }));
});
