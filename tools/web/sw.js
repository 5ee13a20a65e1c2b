// Cometfall's service worker: it keeps one build's files and plays them
// without the network. tools/web/worker.sh writes it into the site with the
// build's name (a hash of its files) and each file's SHA-256 filled in.
//
// - Installing, it fetches every file of its build, asking the server each
//   time (cache: "no-cache"), and keeps them only if each is the very file
//   of its build: a site caught halfway through a deploy installs nothing,
//   and the next visit tries again.
// - Its fetches are answered from its own build's cache, the page loaded by
//   any address of its folder ("./" as "index.html"); anything else (the
//   licences) comes from the network.
// - A new build's worker waits while a page of the old one is loading: it
//   takes over when a page tells it that its game has started (every file
//   of the old build is then loaded), or when no page of the old build is
//   left. Once active, it deletes every other build's cache. The page that
//   told it plays on; the next visit is the new build's.
"use strict";

const build = "@BUILD@";
const files = {/* @FILES@ */};
const cacheName = `cometfall-${build}`;

const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, "0")).join("");

async function fetchOwn(name) {
    const response = await fetch(new Request(name, { cache: "no-cache" }));
    if (!response.ok) throw new Error(`${name}: ${response.status}`);
    const digest = hex(await crypto.subtle.digest("SHA-256", await response.clone().arrayBuffer()));
    if (digest !== files[name]) throw new Error(`${name} is not this build's`);
    return response;
}

self.addEventListener("install", (event) => {
    event.waitUntil((async () => {
        const responses = await Promise.all(Object.keys(files).map(fetchOwn));
        const cache = await caches.open(cacheName);
        await Promise.all(Object.keys(files).map((name, i) => cache.put(name, responses[i])));
    })().catch(async (error) => {
        await caches.delete(cacheName);
        throw error;
    }));
});

self.addEventListener("message", (event) => {
    if (event.data === "take over") self.skipWaiting();
});

self.addEventListener("activate", (event) => {
    event.waitUntil(caches.keys().then((names) =>
        Promise.all(names.filter((name) => name.startsWith("cometfall-") && name !== cacheName)
            .map((name) => caches.delete(name)))));
});

self.addEventListener("fetch", (event) => {
    const request = event.request;
    if (request.method !== "GET") return;
    const scope = new URL(self.registration.scope);
    const url = new URL(request.url);
    if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
    let name = decodeURIComponent(url.pathname.slice(scope.pathname.length));
    if (name === "" && request.mode === "navigate") name = "index.html";
    if (!Object.hasOwn(files, name)) return;
    event.respondWith(caches.open(cacheName)
        .then((cache) => cache.match(name))
        .then((response) => response || fetch(request)));
});
