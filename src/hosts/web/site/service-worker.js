// Keeps the site's files so that a page opened once opens again with no
// network. All of them are fetched when this worker installs; afterwards
// every request is answered from the cache first, the network being asked
// only for what the cache lacks. A new build has a new version (the build
// writes it below, from the files' contents), so its worker installs beside
// the old one, fetches the new files and drops the old cache when it takes over.
'use strict';

const version = '@VERSION@';
const files = @FILES@;
const cacheName = 'veludra-' + version;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(files))
                    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('veludra-') &&
                                                        name !== cacheName)
                                      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  // The page's address may carry a query (?speed=2): the page is the same.
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((cached) => cached || fetch(event.request)));
});
