// Keeps the site's files so that a page opened once opens again with no
// network, and moves to a new build of the site only as a whole.
//
// A version is the set of files below, each with the SHA-256 of its contents
// (the build writes both, and names the version after them). Installing
// checks every file against its hash: the browser's own copy where it is the
// file of this version (a first visit has just loaded most of them, so it
// asks the server for little more than the page did), else fetched from the
// server itself (cache: 'reload': never from the browser's HTTP cache, where
// a server that sends only Last-Modified, as most do, lets an old file stay
// fresh for days). A file missing or of another version (a deploy half
// done, a proxy's old copy) fails the install: the version in use stays, and
// the browser tries again at a later visit. Only a complete, checked set goes into this
// version's cache; every request is then answered from it, the network being
// asked only for what it lacks.
//
// A new version never takes over a page that is running: no skipWaiting when
// it installs, no clients.claim when it activates. Taking over would answer
// that page's later requests (the program, its icons) from the new version
// while the page itself is the old one, and the new version would delete the
// cache the old page still relies on. So the new version waits, and takes
// over when the last page of the old one has closed: the next visit is of the
// new version. A page that opens while it waits asks it to take over at
// once (page.js), before the pupil has done anything in it, and it does so if
// that page is the site's only one open: it names itself the next version,
// in a cache of its own that the older worker reads, and the page loads
// again, wholly of the new version, answered by the older worker from the
// new version's files. The workers themselves change only when the browser
// retires the older one with its last page: a worker that skipped waiting
// would be swapped in while that page loads again, and Chromium may hand
// that navigation to the older worker as it stops, never to be answered.
// The first visit stays uncontrolled for the same reason as a running page:
// it came from the network, perhaps partly from the HTTP cache, not from
// this worker's checked set.
'use strict';

const version = '@VERSION@';
// Every file of this version and the SHA-256 of its contents, in hex.
const files = @FILES@;
const cacheName = 'veludra-' + version;
// Where a waiting version names itself the one to answer from.
const nextCache = 'veludra-next';
const nextKey = 'version';

async function sha256(buffer) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', buffer));
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

// The files the page asks for with the version in their address (?v=...,
// index.html and page.js): under the same address, the browser's cache holds
// what the page has just loaded.
const versioned = @VERSIONED@;

// A server that sends the packed WebAssembly as gzip-encoded has the
// browser unpack it on the way: what comes is then the whole file's bytes.
const gzipEncoded = (response) => /gzip/i.test(response.headers.get('Content-Encoding') || '');

// The WebAssembly whole, unpacked from the packed file that the page has
// just loaded, where this browser can unpack it: such a page asks for the
// whole file only when the packed one fails, and an install then need not
// take 350 KB more from the server. Null where it cannot, or where the
// result is not this version's file.
async function unpackedWasm() {
  if (typeof DecompressionStream !== 'function' || !files['veludra.wasm.gz']) return null;
  try {
    const packed = await fetch(new Request(`veludra.wasm.gz?v=${version}`, { cache: 'default' }));
    if (!packed.ok) return null;
    const body = gzipEncoded(packed) ? packed.body : packed.body.pipeThrough(new DecompressionStream('gzip'));
    const bytes = await new Response(body).arrayBuffer();
    if (await sha256(bytes) !== files['veludra.wasm']) return null;
    return new Response(bytes, { headers: { 'Content-Type': 'application/wasm' } });
  } catch (error) {
    return null;
  }
}

async function fetchChecked(name) {
  const address = versioned.includes(name) ? `${name}?v=${version}` : name;
  if (name === 'veludra.wasm') {
    const made = await unpackedWasm();
    if (made) return made;
  }
  // What the browser has kept first, which is all a first visit needs when it
  // is this version's file; else from the server itself.
  for (const cache of ['default', 'reload']) {
    const response = await fetch(new Request(address, { cache }));
    if (!response.ok) throw new Error(`${name}: the server answered ${response.status}`);
    const hash = await sha256(await response.clone().arrayBuffer());
    if (hash === files[name]) return response;
    if (name === 'veludra.wasm.gz' && gzipEncoded(response) && hash === files['veludra.wasm']) return response;
  }
  throw new Error(`${name} is not the file of version ${version}`);
}

async function installVersion() {
  const names = Object.keys(files);
  // One fetch for each file, whatever its names (the page's "./" and index.html).
  const fetched = new Map();
  for (const name of names) {
    if (!fetched.has(files[name])) fetched.set(files[name], fetchChecked(name));
  }
  const responses = await Promise.all(names.map((name) => fetched.get(files[name])));
  await caches.delete(cacheName);  // whatever an install that failed midway left
  const cache = await caches.open(cacheName);
  try {
    await Promise.all(names.map((name, i) => cache.put(name, responses[i].clone())));
    // The files the page asks for under this version's name, kept under
    // that address as well, for the browser's own route (below).
    await Promise.all(names.map((name, i) => versioned.includes(name) &&
                                             cache.put(`${name}?v=${version}`, responses[i].clone())));
  } catch (error) {
    await caches.delete(cacheName);
    throw error;
  }
}

self.addEventListener('install', (event) => {
  event.waitUntil(installVersion());
  // What a page asks for under this version's name (?v=...) the browser then
  // takes from this version's cache itself, where it can, without a turn of
  // this worker for each file: a page that loads waits for its script and
  // its WebAssembly. Everything else, and everything where the browser has
  // no such routes, goes through the fetch handler below.
  if (event.addRoutes) {
    event.waitUntil(event.addRoutes({ condition: { urlPattern: { pathname: '*', search: `v=${version}` } },
                                      source: { cacheName } }).catch(() => {}));
  }
});

// No page of an older version runs any more: their caches can go.
self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('veludra-') &&
                                                        name !== cacheName)
                                      .map((name) => caches.delete(name)))));
});

// A page that has just opened, before it loads the program, while this
// version waits: take over if it is the site's only page, and tell it.
self.addEventListener('message', (event) => {
  if (event.data !== 'take-over' || !event.source) return;
  const page = event.source;
  event.waitUntil(nextVersion().then(async (next) => {
    // Already named: the page asking was answered from this version.
    if (next === version) return page.postMessage('staying');
    const pages = await self.clients.matchAll({ type: 'window', includeUncontrolled: true });
    if (pages.length !== 1 || pages[0].id !== page.id) return page.postMessage('staying');
    await (await caches.open(nextCache)).put(nextKey, new Response(version));
    return page.postMessage('taking-over');
  }));
});

// The version named to answer from, if one waits to take over.
async function nextVersion() {
  const named = await caches.match(nextKey, { cacheName: nextCache });
  return named ? named.text() : null;
}

// The caches this worker has opened, by name, kept for its later answers:
// each request of a loading page would otherwise wait for the cache's
// storage to be asked again. A cache deleted meanwhile (by a newer version,
// once no page of this one is left) still answers through the same object.
const opened = new Map();
function openCache(name) {
  if (!opened.has(name)) opened.set(name, caches.open(name));
  return opened.get(name);
}

// The cached answer for the plain address: from the cache of the version a
// page names in the address (?v=..., page.js), while it is kept; else from
// this version's, or the one named to take over. This version's answer is
// looked up beside the question of a next version, not after it: the page
// itself waits for both.
async function cachedAnswer(request, plain) {
  const named = new URL(request.url).searchParams.get('v');
  if (named !== null && (opened.has('veludra-' + named) || await caches.has('veludra-' + named))) {
    return (await openCache('veludra-' + named)).match(plain);
  }
  const own = openCache(cacheName).then((cache) => cache.match(plain));
  const next = await nextVersion();
  if (next === null || 'veludra-' + next === cacheName) return own;
  own.catch(() => {});  // not the answer
  return (await openCache('veludra-' + next)).match(plain);
}

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  // The cache holds each file under its plain name: the page's address may
  // carry a query (?speed=2) and its files the version's. The address
  // without it is looked up as it is, which is quicker than a match that
  // ignores the query.
  const plain = new URL(event.request.url);
  plain.search = '';
  event.respondWith(cachedAnswer(event.request, plain.href)
    .then((cached) => cached || fetch(event.request)));
});
