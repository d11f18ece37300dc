// Keeps every file of one build so the game starts and plays without a network. The packaging
// step writes the build's version and files below; a new build is a new worker with a new
// cache, and the old cache goes once it takes over.
"use strict";

const VERSION = "@version@";
// [path, content hash]; the page asks for the game's parts as "path?v=hash".
const FILES = []; // @files

const CACHE = "tiletray-" + VERSION;
const PAGE = "index.html";
// The one other page: the developer's view of the game's kept files.
const DEV = "dev.html";

function versioned([path, hash]) {
  return path === PAGE || path === "sw.js" ? path : path + "?v=" + hash;
}

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches.open(CACHE)
      .then((cache) => cache.addAll(FILES.filter(([p]) => p !== "sw.js").map(versioned)))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(
        keys.filter((k) => k.startsWith("tiletray-") && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()),
  );
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  const path = url.pathname.startsWith(scope.pathname) ? url.pathname.slice(scope.pathname.length) : "";
  if ((request.mode === "navigate" && path !== DEV) || path === "" || path === PAGE) {
    // The page of this build, whatever its query says.
    event.respondWith(
      caches.open(CACHE).then((cache) => cache.match(PAGE)).then((hit) => hit || fetch(request)));
    return;
  }
  event.respondWith(
    caches.open(CACHE)
      .then((cache) => cache.match(request).then((hit) => hit || cache.match(path, { ignoreSearch: true })))
      .then((hit) => hit || fetch(request)),
  );
});
