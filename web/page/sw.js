// sw.js: the page's service worker: on the first visit it keeps every file of the page, so that later visits play with no network.
//
// web/offline.mjs fills in the cache's name and the files at build time: the
// name is the project's version and a hash of every file, so a release with
// any other content gets a cache of its own. A new release installs beside
// the old one and takes over only when no page of the old one is open
// (no skipWaiting, no clients.claim): an open page keeps the files it
// started with, which matters because every show loads the wasm and the data
// again. Each file is checked against the build's hash while it is kept, so a
// stale copy from an HTTP cache or a proxy fails the install instead of
// joining another release's files; a failed install leaves the old release
// in place and is tried again on the next visit.
'use strict';

const kCache = '@CACHE@';
const kFiles = '@FILES@'; // [[path relative to this file, its subresource integrity], ...]
const kPrefix = 'zorvane-';

self.addEventListener('install', (ev) => {
  ev.waitUntil(caches.open(kCache).then((cache) =>
    // 'no-cache': the HTTP cache may answer only what the server confirms is current.
    cache.addAll(kFiles.map(([file, integrity]) => new Request(file, { cache: 'no-cache', integrity })))));
});

self.addEventListener('activate', (ev) => {
  ev.waitUntil(caches.keys().then((names) =>
    Promise.all(names.filter((n) => n.startsWith(kPrefix) && n !== kCache).map((n) => caches.delete(n)))));
});

// The page's own folder and index.html are the page, whatever their query
// (?at=, ?from=) or fragment; every other file is looked up without its query.
const kPage = new URL('index.html', self.registration.scope).href;
function isThePage(url) {
  const where = url.origin + url.pathname;
  return where === kPage || where === self.registration.scope;
}

self.addEventListener('fetch', (ev) => {
  const req = ev.request;
  if (req.method !== 'GET') return;
  const url = new URL(req.url);
  ev.respondWith(caches.open(kCache).then((cache) =>
    (isThePage(url) ? cache.match('index.html') : cache.match(req, { ignoreSearch: true })))
    .then((kept) => kept || fetch(req)));
});
