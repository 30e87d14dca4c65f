// Keeps the page's files so that the game starts without a network once it has been loaded, and brings a
// published build to a returning player whole. make_page.py writes the version (a digest of the files and
// of this script) and the SHA-256 of every file it keeps.
const VERSION = "@VERSION@";
const FILES = @FILES@;
const PREFIX = "digdeep-";

async function sha256(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
  return Array.from(digest, (b) => b.toString(16).padStart(2, "0")).join("");
}

// Every file from the server itself, never from the browser's HTTP cache: a server that sends no
// Cache-Control lets the browser answer with the build before. A file whose bytes are not this build's (a
// publish half done, a stale proxy) fails the install, and the version that runs stays as it was.
function fetchBuild() {
  return Promise.all(Object.entries(FILES).map(async ([url, hash]) => {
    const response = await fetch(new Request(url, { cache: "reload" }));
    if (!response.ok) throw new Error(`${url}: HTTP ${response.status}`);
    if ((await sha256(await response.clone().arrayBuffer())) !== hash) {
      throw new Error(`${url} on the server is not of build ${VERSION}`);
    }
    return [url, response];
  }));
}

// A build goes into its cache only once all of it has arrived. It then waits: the page running the old
// build keeps it, and the next start of the page asks this one to take over before it loads anything.
self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const files = await fetchBuild();
    await caches.delete(VERSION);  // what an install cut short may have left
    try {
      const cache = await caches.open(VERSION);
      await Promise.all(files.map(([url, response]) => cache.put(url, response)));
    } catch (error) {
      await caches.delete(VERSION);
      throw error;
    }
  })());
});

self.addEventListener("message", (event) => {
  if (event.data === "take-over") self.skipWaiting();
});

// Only a whole build is ever activated, so the builds before it can go now.
self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((name) => name.startsWith(PREFIX) && name !== VERSION)
        .map((name) => caches.delete(name))))
      .then(() => self.clients.claim()));
});

// This build's copy first, never another build's; the network for anything else.
self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(caches.match(event.request, { cacheName: VERSION, ignoreSearch: true })
    .then((kept) => kept || fetch(event.request)));
});
