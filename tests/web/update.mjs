// The page's updates: build B published over build A reaches a returning player whole (its HTML, script,
// program and data all of B), never mid-play (the page running A says a new version is ready), with the
// save made on A; a build published only in part is
// refused and the running one keeps working, offline too. Each build is the page of --page with a mark of
// its own in each of those four files, written around by make_page.py like a real build, and served by
// servers whose caching headers would hand the browser the build before if it asked its HTTP cache.
//   node update.mjs --page build/web --sources web/page --make-page web/make_page.py [--chromium PATH]
// Prints "ok - NAME" or "not ok - NAME: why" per check, then "N passed, N failed"; exits 1 on a failure.
import { spawnSync } from "node:child_process";
import { copyFileSync, cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, utimesSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";
import { checks, phoneOptions, sleep } from "./harness.mjs";
import { staticServer } from "./server.mjs";

const options = { sources: "web/page", makePage: "web/make_page.py", chromium: "/usr/bin/chromium" };
for (let i = 2; i < process.argv.length; i += 2) {
  const key = process.argv[i].replace(/^--/, "").replace(/-(\w)/g, (_, c) => c.toUpperCase());
  options[key] = process.argv[i + 1];
}
if (!options.page) {
  console.error("usage: node update.mjs --page DIR [--sources web/page] [--make-page web/make_page.py]");
  process.exit(2);
}
const work = mkdtempSync(path.join(tmpdir(), "digdeep-update-"));

const { check, finish } = checks();
async function until(what, test, ms = 30000) {
  const end = Date.now() + ms;
  for (;;) {
    // A page that reloads itself has no context for a moment, and one that hangs must not hang the test.
    const value = await Promise.race([test(), sleep(5000).then(() => false)]).catch(() => false);
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

// ---- the builds ------------------------------------------------------------------------------------
// A WebAssembly custom section (id 0): the program runs the same, and the page can read which one it got.
function customSection(name, text) {
  const leb = (n) => { const out = []; do { let b = n & 0x7f; n >>>= 7; if (n) b |= 0x80; out.push(b); } while (n); return out; };
  const body = Buffer.concat([Buffer.from(leb(name.length)), Buffer.from(name), Buffer.from(text)]);
  return Buffer.concat([Buffer.from([0, ...leb(body.length)]), body]);
}
const files = ["index.html", "manifest.webmanifest", "sw.js", "digdeep.js", "digdeep.wasm", "digdeep.data",
  "icon-192.png", "icon-512.png", "icon-maskable-512.png"];
function makeBuild(id) {
  const sources = path.join(work, `sources-${id}`), out = path.join(work, `build-${id}`);
  cpSync(options.sources, sources, { recursive: true });
  mkdirSync(out);
  const html = path.join(sources, "index.html");
  writeFileSync(html, readFileSync(html, "utf8").replace("</head>", `<meta name="digdeep-test-build" content="${id}">\n</head>`));
  const page = (name) => readFileSync(path.join(options.page, name));
  writeFileSync(path.join(out, "digdeep.js"), Buffer.concat([page("digdeep.js"), Buffer.from(`\n;var digdeepTestBuild = "${id}";\n`)]));
  writeFileSync(path.join(out, "digdeep.wasm"), Buffer.concat([page("digdeep.wasm"), customSection("digdeep-test-build", id)]));
  // The data package is read by the offsets the script holds, so bytes after its files are left alone.
  writeFileSync(path.join(out, "digdeep.data"), Buffer.concat([page("digdeep.data"), Buffer.from(`digdeep-test-build:${id}`)]));
  const made = spawnSync("python3", [options.makePage, sources, out], { encoding: "utf8" });
  if (made.status !== 0) throw new Error(`make_page.py for build ${id}: ${made.stderr.trim()}`);
  return out;
}
const builds = Object.fromEntries(["A", "B", "C"].map((id) => [id, makeBuild(id)]));

// What the page in the browser runs: the mark of its HTML and script, and of the program and data the game
// was handed (seen by wrapping the calls the script makes to get them).
function watchBuilds() {
  window.digdeepTestSeen = {};
  const text = (bytes) => new TextDecoder().decode(bytes);
  for (const name of ["instantiateStreaming", "instantiate"]) {
    const original = WebAssembly[name];
    WebAssembly[name] = async function (...args) {
      const result = await original.apply(this, args);
      if (result && result.module) {
        const marks = WebAssembly.Module.customSections(result.module, "digdeep-test-build");
        window.digdeepTestSeen.wasm = marks.length ? text(marks[0]) : "none";
      }
      return result;
    };
  }
  // The page fetches the data itself and hands the bytes to the game (emscripten's loader asks by XHR).
  const dataMark = (bytes) => {
    const mark = /digdeep-test-build:(\w+)$/.exec(text(new Uint8Array(bytes).slice(-40)));
    window.digdeepTestSeen.data = mark ? mark[1] : "none";
  };
  const fetchOriginal = window.fetch;
  window.fetch = async function (...args) {
    const response = await fetchOriginal.apply(this, args);
    const url = args[0] instanceof Request ? args[0].url : String(args[0]);
    if (new URL(url, location.href).pathname.endsWith("/digdeep.data")) dataMark(await response.clone().arrayBuffer());
    return response;
  };
  const open = XMLHttpRequest.prototype.open;
  XMLHttpRequest.prototype.open = function (method, url, ...rest) {
    if (new URL(url, location.href).pathname.endsWith("/digdeep.data")) {
      this.addEventListener("load", () => dataMark(this.response));
    }
    return open.call(this, method, url, ...rest);
  };
}
const seenBuilds = (page) => page.evaluate(() => ({
  html: document.querySelector('meta[name="digdeep-test-build"]')?.content ?? "none",
  js: window.digdeepTestBuild ?? "none",
  wasm: window.digdeepTestSeen.wasm ?? "none",
  data: window.digdeepTestSeen.data ?? "none",
}));
const describe = (seen) => Object.entries(seen).map(([file, id]) => `${file} ${id}`).join(", ");
const allOf = (seen, id) => Object.values(seen).every((v) => v === id);
const oneBuild = (seen) => Object.values(seen).every((v) => v === seen.html);

// ---- one server's story -------------------------------------------------------------------------------
// Each file's time says how old it is, as a real publish leaves it: A a year old, B a month, C a day; with
// Last-Modified and no Cache-Control the browser then keeps each file fresh for a tenth of that.
const ageDays = { A: 365, B: 30, C: 1 };
const servers = [
  { name: "a server sending Cache-Control max-age of a year", options: { cacheControl: "public, max-age=31536000" } },
  { name: "a server sending no Cache-Control, only Last-Modified (python's http.server)", options: { lastModified: true } },
];

async function story(server, index) {
  const siteFolder = path.join(work, `site-${index}`);
  mkdirSync(siteFolder);
  const publish = (id, names = files) => {
    const when = (Date.now() - ageDays[id] * 86400e3) / 1000;
    for (const name of names) {
      copyFileSync(path.join(builds[id], name), path.join(siteFolder, name));
      utimesSync(path.join(siteFolder, name), when, when);
    }
  };
  publish("A");
  const site = staticServer(siteFolder, server.options);
  await site.start();
  const context = await chromium.launchPersistentContext(path.join(work, `profile-${index}`),
    phoneOptions(options.chromium));
  await context.addInitScript(watchBuilds);
  const pageErrors = [];
  let page;
  const newTab = async () => {
    // A player comes back a while after leaving; the browser takes a moment to see the last page gone.
    if (page) { await page.close(); await sleep(3000); }
    page = await context.newPage();
    page.on("pageerror", (error) => pageErrors.push(error.message));
    if (process.env.DIGDEEP_UPDATE_DEBUG) {
      page.on("console", (m) => console.log(`# ${(Date.now() / 1000).toFixed(1)} console: ${m.text()}`));
      page.on("framenavigated", (f) => f === page.mainFrame() && console.log(`# ${(Date.now() / 1000).toFixed(1)} navigated ${f.url()}`));
      page.on("crash", () => console.log("# crash"));
    }
  };
  await newTab();
  for (const old of context.pages()) if (old !== page) await old.close();
  // One visit: the page opened ("tab": a returning player's, in a new tab with the last one closed, as a
  // phone's home-screen app starts) up to the game's first frame.
  const visit = async (how = "goto") => {
    if (how === "tab") await newTab();
    if (how === "reload") await page.reload(); else await page.goto(site.origin + "/");
    await until("the first frame", () => page.evaluate(() => window.digdeepFirstFrameMs !== undefined), 40000);
    return seenBuilds(page);
  };
  const registration = () => page.evaluate(async () => {
    const r = await navigator.serviceWorker.getRegistration();
    return { installing: !!(r && r.installing), waiting: !!(r && r.waiting), active: !!(r && r.active),
      controlled: !!navigator.serviceWorker.controller };
  });
  // A published build reaches the next visit or the one after, whole; a visit still on the old build shows
  // "a new version is ready" first (a player comes back later; the test waits for the install to end).
  const arrives = async (from, to, how) => {
    const trail = [];
    let unannounced = null;
    for (let n = 1; n <= 2; n++) {
      const seen = await visit(how);
      trail.push(describe(seen));
      if (!oneBuild(seen)) return `visit ${n} runs a mix: ${describe(seen)}`;
      if (allOf(seen, to)) {
        console.log(`# ${to} at visit ${n} after its publish`);
        return unannounced;
      }
      if (!allOf(seen, from)) return `visit ${n} runs neither ${from} nor ${to}: ${describe(seen)}`;
      await until("the page to say that a new version is ready",
        () => page.evaluate(() => window.digdeepUpdateReady === true
          && document.getElementById("message").textContent.includes("new version"))).catch(() => {
        unannounced = `visit ${n} ran ${from} without saying that a new version is ready`;
      });
    }
    return `still not ${to} after two visits (${trail.join("; ")})${unannounced ? "; " + unannounced : ""}`;
  };

  let saved;
  await check(`${server.name}: the first visit runs build A whole and keeps it for offline`, async () => {
    const seen = await visit();
    if (!allOf(seen, "A")) return `not build A: ${describe(seen)}`;
    await until("the service worker to control the page", async () => (await registration()).controlled);
    // Play until the mine has paid, then save: the game that must live on in the next build.
    await until("money", () => page.evaluate(() => Module.digdeepState().money > 0), 90000);
    saved = await page.evaluate(async () => {
      Module.digdeepExportBytes();
      await Module.digdeepStored();
      return Module.digdeepState();
    });
    return null;
  });

  publish("B");
  await check(`${server.name}: build B reaches a returning player whole on the next visit or the one after`, () => arrives("A", "B", "tab"));
  await check(`${server.name}: the save made on build A plays on in build B`, async () => {
    if (!saved) return "no save was made on A";
    const seen = await seenBuilds(page);
    if (!allOf(seen, "B")) return `the page runs ${describe(seen)}`;
    const s = await page.evaluate(() => Module.digdeepState());
    const sameLevels = Object.keys(saved.levels).every((k) => s.levels[k] === saved.levels[k]);
    return sameLevels && s.money >= saved.money ? null
      : `B has money ${s.money} and levels ${JSON.stringify(s.levels)}; A saved ${saved.money} and ${JSON.stringify(saved.levels)}`;
  });
  await check(`${server.name}: build B starts without a network`, async () => {
    await site.stop();
    try {
      const seen = await visit("reload");
      return allOf(seen, "B") ? null : `offline start runs ${describe(seen)}`;
    } finally {
      await site.start();
    }
  });

  // C half published: its page and script are up, its program and data are still B's.
  publish("C", ["index.html", "sw.js", "digdeep.js", "manifest.webmanifest"]);
  await check(`${server.name}: a build published in part is refused, and build B keeps running whole`, async () => {
    for (let n = 1; n <= 2; n++) {
      const seen = await visit("tab");
      if (!allOf(seen, "B")) return `visit ${n} runs ${describe(seen)}`;
      await sleep(1000);
      const r = await until("the install of the part to end", async () => { const x = await registration(); return !x.installing && x; });
      if (r.waiting) return `visit ${n}: the part of C was installed`;
    }
    return null;
  });
  publish("C");
  await check(`${server.name}: once whole, build C reaches a returning player on the next visit or the one after`, () => arrives("B", "C", "tab"));
  await check(`${server.name}: no errors on the page`, async () => (pageErrors.length ? pageErrors.join("; ") : null));
  await context.close();
  await site.stop();
}

for (const [index, server] of servers.entries()) await story(server, index);
rmSync(work, { recursive: true, force: true });
finish();
