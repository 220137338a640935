// The page's offline worker: every file of the site goes into a cache named after this build, the caches
// of older builds are dropped once this one is in place, and the site's files are answered from the cache
// (the network only for what it lacks). The sounds are kept in a cache of their own, named after the sounds
// alone, so that a new build of the page does not fetch them again: the page asks for them once it has
// drawn its first picture (so that they never hold up its start), and a sound played before they are all
// in is kept as it is fetched. Every sound then plays offline after the first visit. The files the site holds
// apart (extra/: the English Bible) are never fetched here first: each is kept, in a cache named after them
// alone, once the page has fetched it (the page asks the worker to keep it, should it have come before the
// worker was in place).
'use strict';

const CACHE = 'quorane-@VERSION@';
const FILES = [
  @FILES@
];
const SOUNDS_CACHE = 'quorane-sounds-@SOUNDS_VERSION@';
const SOUNDS = [
  @SOUNDS@
];

const EXTRA_CACHE = 'quorane-extra-@EXTRA_VERSION@';

// The sounds one by one: one that cannot be fetched now is kept when it is first played.
const keepSounds = () => caches.open(SOUNDS_CACHE).then((cache) => Promise.all(SOUNDS.map((f) =>
  cache.match(f).then((hit) => hit || cache.add(f)).catch(() => {}))));

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('message', (event) => {
  if (event.data === 'keep-sounds') event.waitUntil(keepSounds());
  if (event.data && Array.isArray(event.data.keep)) {
    event.waitUntil(caches.open(EXTRA_CACHE).then((cache) => Promise.all(event.data.keep
      .filter((f) => typeof f === 'string' && f.startsWith('extra/') && !f.includes('..'))
      .map((f) => cache.match(f).then((hit) => hit || cache.add(f)).catch(() => {})))));
  }
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('quorane-') && n !== CACHE && n !== SOUNDS_CACHE &&
                          n !== EXTRA_CACHE)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  const sound = url.pathname.includes('/sounds/');
  const extra = url.pathname.includes('/extra/');
  event.respondWith(caches.open(sound ? SOUNDS_CACHE : extra ? EXTRA_CACHE : CACHE).then((cache) =>
    cache.match(request, {ignoreSearch: true}).then((hit) => hit || fetch(request).then((response) => {
      if ((sound || extra) && response.ok) cache.put(request, response.clone());
      return response;
    }))));
});

// A reminder the worker showed (where a page shows notifications only through its worker), when tapped,
// brings the page to the front, or opens it.
self.addEventListener('notificationclick', (event) => {
  event.notification.close();
  event.waitUntil(self.clients.matchAll({type: 'window'})
    .then((pages) => (pages.length ? pages[0].focus() : self.clients.openWindow('./'))));
});
