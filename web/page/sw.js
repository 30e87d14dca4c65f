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

// A build goes into its cache only once all of it has arrived. It then waits until no page of the old
// build is open (the browser's rule when the worker does not skip waiting), so no game switches mid-play.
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

// Only a whole build is ever activated, so the builds before it can go now, all but the last: a page of it
// may be loading at this moment (served its HTML just before the switch) and still asks for its files.
self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    const older = (await caches.keys()).filter((name) => name.startsWith(PREFIX) && name !== VERSION);
    await Promise.all(older.slice(0, -1).map((name) => caches.delete(name)));  // keys are in creation order
    await self.clients.claim();
  })());
});

// The copy of the build the page asks for (its requests say which), else this build's; the network for
// anything not kept. A page of a build that is gone gets an error rather than another build's file (its
// next start is of this build).
self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  const build = new URL(event.request.url).searchParams.get("build");
  const cacheName = build && build.startsWith(PREFIX) ? build : VERSION;
  event.respondWith((async () => {
    const kept = await caches.match(event.request, { cacheName, ignoreSearch: true });
    if (kept) return kept;
    if (cacheName !== VERSION && !(await caches.has(cacheName)) && (await caches.has(VERSION))) return Response.error();
    return fetch(event.request);
  })());
});
