// The game's service worker: once the game has loaded, solo play works offline.
// The game's files are fetched from the network first (the server answers an unchanged file
// with a 304), so a new build is never mixed with an old one while online; the copy kept here
// serves only when the network fails. Answers of the game server are never kept: they are
// POSTs, and the few GET addresses of the API are passed through untouched. Files the game
// fetches late (the fuller Korean font) are kept here once fetched, like any game file.
'use strict';

const CACHE = 'twinline-v1';
// What a start needs (the icons are the installer's, fetched by the browser itself).
const SHELL = ['./', 'index.html', 'app.js', 'app.wasm', 'app.data.js', 'app.data', 'manifest.webmanifest'];
// First path elements of the game server's addresses, under the worker's scope.
const API = new Set(['login', 'register', 'savedata', 'getuserdata', 'getrecord', 'getweeklycups',
                     'getweekly_battle_result', 'saverecord', 'logout', 'health']);

const scopePath = new URL(self.registration.scope).pathname;

function isGameFile(request) {
  if (request.method !== 'GET') return false;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin || !url.pathname.startsWith(scopePath)) return false;
  const first = url.pathname.slice(scopePath.length).split('/')[0];
  return !API.has(first);
}

function keepable(response) {
  return response && response.ok && response.status === 200 && response.type === 'basic' &&
    !/no-store/i.test(response.headers.get('Cache-Control') || '');
}

// Names the page loads that the list above may not hold: scripts and links of index.html, and
// the wasm and data files that the loader script names.
async function discovered(cache) {
  const found = new Set();
  for (const page of ['index.html', 'app.js']) {
    const response = await cache.match(page);
    if (!response) continue;
    const text = await response.clone().text();
    const pattern = page === 'index.html'
      ? /(?:src|href)\s*=\s*["']([^"'#?:]+)["']/g
      : /["']([\w.-]+\.(?:wasm|data))["']/g;
    for (const m of text.matchAll(pattern)) {
      if (!m[1].startsWith('/') && !m[1].includes('..')) found.add(m[1]);
    }
  }
  return [...found];
}

async function store(cache, names) {
  await Promise.allSettled(names.map(async (name) => {
    const request = new Request(name, {cache: 'no-cache'});
    if (!isGameFile(request)) return;
    const response = await fetch(request);
    if (keepable(response)) await cache.put(name, response);
  }));
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    await store(cache, SHELL);
    await store(cache, (await discovered(cache)).filter((n) => !SHELL.includes(n)));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (!isGameFile(request)) return;  // the browser handles it as if there were no worker
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    try {
      const response = await fetch(request);
      if (keepable(response)) {
        const copy = response.clone();
        event.waitUntil(cache.put(request, copy));
      }
      return response;
    } catch (offline) {
      const kept = await cache.match(request, {ignoreSearch: true}) ||
        (request.mode === 'navigate' ? await cache.match('index.html') : undefined);
      if (kept) return kept;
      throw offline;
    }
  })());
});
