// The browser build's tests: the page served from 127.0.0.1, Debian's Chromium headless in phone emulation
// (390 x 844 CSS pixels, device pixel ratio 3, touch), driven through the DevTools protocol.
//   node run.mjs --page build/web --native build/release/digdeep --node-game build/web-cmake/digdeep.js
//                [--out DIR] [--report-seconds N] [--session-seconds N] [--chromium /usr/bin/chromium]
// Prints "ok - NAME" or "not ok - NAME: why" per check, then "N passed, N failed"; exits 1 on a failure.
import { mkdtempSync, mkdirSync, readFileSync, writeFileSync, rmSync, readdirSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";
import { awayChecks } from "./away.mjs";
import { gamePage } from "./game_page.mjs";
import { checks, phoneOptions, sleep, until } from "./harness.mjs";
import { reportLevels, reportValue, runNative, sameLevels } from "./native.mjs";
import { decodePng, regionIs } from "./png.mjs";
import { sameGameChecks } from "./same_game.mjs";
import { staticServer } from "./server.mjs";
import { launcher, leavingWays, session } from "./session.mjs";

const options = { out: "build/web-tests", reportSeconds: "45", chromium: "/usr/bin/chromium" };
for (let i = 2; i < process.argv.length; i += 2) {
  const key = process.argv[i].replace(/^--/, "").replace(/-(\w)/g, (_, c) => c.toUpperCase());
  options[key] = process.argv[i + 1];
}
for (const needed of ["page", "native", "nodeGame"]) {
  if (!options[needed]) {
    console.error("usage: node run.mjs --page DIR --native DIGDEEP --node-game DIGDEEP.js [--out DIR]");
    process.exit(2);
  }
}
mkdirSync(options.out, { recursive: true });
const work = mkdtempSync(path.join(tmpdir(), "digdeep-web-"));
const savePath = "/persistent/SaveData/GameSave.comp3";

// ---- the page's server ---------------------------------------------------------------------------
const site = staticServer(options.page);
const serve = () => site.start();
const stopServing = () => site.stop();

// ---- checks --------------------------------------------------------------------------------------
const { check, finish } = checks();

// ---- the browser ---------------------------------------------------------------------------------
await serve();
const origin = site.origin;
const profile = path.join(work, "profile");
const launchOptions = { ...phoneOptions(options.chromium), acceptDownloads: true };
const context = await chromium.launchPersistentContext(profile, launchOptions);
const page = context.pages()[0] || (await context.newPage());
const pageErrors = [];
page.on("pageerror", (error) => pageErrors.push(error.message));
const cdp = await context.newCDPSession(page);

const game = gamePage(page, origin, cdp);
const { state, openGame, withStore, storedFiles, tapAt, cssPoint, touch, setHidden } = game;

// ---- the tests -----------------------------------------------------------------------------------
let fresh;
await check("the page loads and the first frame shows the column and the panel", async () => {
  fresh = await openGame();
  await until("some frames", async () => (await state()).frames >= 20, 30000);
  const shot = path.join(options.out, "portrait.png");
  await page.screenshot({ path: shot });
  const image = decodePng(readFileSync(shot));
  if (image.width !== 1170 || image.height !== 2532) return `the screenshot is ${image.width}x${image.height}`;
  const s = await state();
  // At most 2 pixels per CSS pixel, fewer while frames run long (slow.mjs), never more than the device's 3.
  const scale = s.renderScale;
  if (!(scale > 0 && scale <= 2)) return `the render scale is ${scale}`;
  if (Math.abs(s.width - Math.round(390 * scale)) > 1 || Math.abs(s.height - Math.round(844 * scale)) > 1)
    return `the canvas draws ${s.width}x${s.height}, not at its render scale ${scale}`;
  const W = image.width, H = image.height;
  const regions = [
    [0.42 * W, 0.55 * H, 0.1 * W, 0.05 * H, "warm"],  // the column's face
    [0.02 * W, 0.09 * H, 0.25 * W, 0.03 * H, "cool"],  // the surface around it: the sky, grass, leaves
    [0.02 * W, 0.4 * H, 0.12 * W, 0.08 * H, "cool"],
    [0.9 * W, 0.22 * H, 0.08 * W, 0.04 * H, "cool"],
    [0.4 * W, 0.02 * H, 0.2 * W, 0.05 * H, "bright"],  // the money
  ];
  for (const [kind, b] of Object.entries(s.buttons)) {  // each of the panel's five buttons has its label
    regions.push([b.x + 0.1 * b.w, H - b.y - b.h, 0.8 * b.w, b.h, "label"]);
    if (b.y + b.h > 0.2 * H) return `the ${kind} button reaches ${b.y + b.h} px above the bottom`;
  }
  if (Object.keys(s.buttons).length !== 5) return `${Object.keys(s.buttons).length} buttons on the panel`;
  const bad = regions.map((r) => regionIs(image, ...r)).filter((r) => !r.ok);
  return bad.length ? bad.map((r) => r.detail).join("; ") : null;
});

await check("a touch on the screen boosts the miners, once per touch", async () => {
  const before = await state();
  await tapAt(195, 250);
  const after = await until("the tap", async () => { const s = await state(); return s.taps > before.taps && s; });
  if (after.taps !== before.taps + 1) return `one tap counted ${after.taps - before.taps} releases`;
  if (!after.boosted) return "no boost after the tap";
  return null;
});

// The page's sound switch, in the settings behind the gear.
async function switchSound() {
  await page.tap("#gear");
  await page.tap("#sound");
  await page.tap("#settings-close");
}

await check("the sound starts with the first touch; the settings' sound switch mutes it, and a reload keeps the mute", async () => {
  const audio = () => page.evaluate(() => {
    const a = Module.digdeepAudio;
    return a ? { state: a.context.state, pulled: a.pulled, heard: a.heard } : null;
  });
  const s = await state();
  if (!s.sound || !(await audio())) return "the page has no sound output";
  if (s.muted) return "a fresh game starts muted";
  const tapUntilHeard = async () => {
    const start = await audio();
    for (let i = 0; i < 8; i++) {
      await tapAt(195, 250);  // the tap's boost plays a sound
      await sleep(300);
      const now = await audio();
      if (now.state === "running" && now.heard > start.heard) return now;
    }
    return null;
  };
  if (!(await tapUntilHeard())) return `nothing was heard after touches (${JSON.stringify(await audio())})`;
  await switchSound();
  await until("the mute", async () => (await state()).muted);
  await sleep(300);  // what was pulled before the mute has played out
  const before = await audio();
  for (let i = 0; i < 4; i++) {
    await tapAt(195, 250);
    await sleep(150);
  }
  const after = await until("more samples", async () => { const a = await audio(); return a.pulled > before.pulled + 4096 && a; });
  if (after.heard !== before.heard) return `muted, ${after.heard - before.heard} samples were still heard`;
  await page.evaluate(() => Module.digdeepStored());
  const settings = Object.entries(await storedFiles()).find(([name]) => name.endsWith("/SaveData/Settings.txt"));
  if (!settings || !/^sound=off$/m.test(Buffer.from(settings[1].bytes).toString())) return "the mute is not in the stored settings";
  if (!(await openGame()).muted) return "the reload forgot the mute";
  await switchSound();  // sound on again for what follows
  await until("the sound back on", async () => !(await state()).muted);
  return null;
});

await check("several fingers count once, and only the primary mouse button releases", async () => {
  const start = (await state()).taps;
  // The game takes one release a frame: let frames pass between the gestures.
  const frames = async () => {
    const f = (await state()).frames;
    await until("two frames", async () => (await state()).frames >= f + 2);
  };
  await touch("touchStart", [[150, 300], [240, 300]]);
  await touch("touchEnd", []);  // both fingers lift together
  await frames();
  await touch("touchStart", [[150, 300], [240, 300]]);
  await touch("touchEnd", [[240, 300]]);  // one, then the other
  await frames();
  await touch("touchEnd", []);
  await frames();
  await page.mouse.click(195, 300, { button: "right" });
  await frames();
  await page.mouse.click(195, 300);
  await frames();
  const counted = (await state()).taps - start;
  return counted === 3 ? null : `two two-finger touches and a left click counted ${counted} releases, not 3`;
});

await check("an unreadable file is refused on import with a message, and the game goes on", async () => {
  const before = await state();
  await page.setInputFiles("#import-file", { name: "GameSave.comp3", mimeType: "application/octet-stream",
    buffer: Buffer.from("this is not a save file at all") });
  await until("the message", () => page.isVisible("#message"));
  const message = await page.textContent("#message");
  if (!/not a Dig Deep save/.test(message)) return `the message says "${message}"`;
  const after = await until("more frames", async () => { const s = await state(); return s.frames > before.frames + 3 && s; });
  if (after.money < before.money || !sameLevels(after.levels, before.levels)) return "the game changed";
  return null;
});

// A native save: the bot plays a few minutes, then the mine runs on by itself so that money piles up.
const nativeData = path.join(work, "native");
runNative([options.native, "--headless", "--bot", "--seconds", "240", "--data-dir", nativeData]);
const nativeReport = runNative([options.native, "--headless", "--seconds", "240", "--report", "--data-dir", nativeData]);
const nativeSave = readFileSync(path.join(nativeData, "SaveData", "GameSave.comp3"));

await check("a native save imports into the page with its money and levels", async () => {
  await Promise.all([
    page.waitForEvent("load", { timeout: 30000 }),
    page.setInputFiles("#import-file", { name: "GameSave.comp3", mimeType: "application/octet-stream", buffer: nativeSave }),
  ]);
  await page.waitForFunction(() => window.digdeepFirstFrameMs !== undefined, null, { timeout: 30000 });
  const s = await state();
  const money = Number(reportValue(nativeReport, "money")), levels = reportLevels(nativeReport);
  if (s.money < money || s.money > money + 50) return `money ${s.money}, the native save has ${money}`;
  if (!sameLevels(s.levels, levels)) return `levels ${JSON.stringify(s.levels)}, native ${JSON.stringify(levels)}`;
  if (s.miners !== Number(reportValue(nativeReport, "miners"))) return `${s.miners} miners`;
  return null;
});

await check("a touch on Hire when affordable buys a miner", async () => {
  const before = await until("Hire to be affordable", async () => { const s = await state(); return s.buttons.hire.enabled && s; });
  const b = before.buttons.hire;
  const p = await cssPoint(before, b.x + b.w / 2, b.y + b.h / 2);
  await tapAt(p.x, p.y);
  const after = await until("the hire", async () => { const s = await state(); return s.levels.hire > before.levels.hire && s; });
  if (after.miners !== before.miners + 1) return `${before.miners} miners became ${after.miners}`;
  if (after.money >= before.money) return "nothing was paid";
  return null;
});


await check("hiding the page pauses and writes the save; showing it resumes", async () => {
  const stored = (await storedFiles())[savePath];
  const flushes = await page.evaluate(() => Module.digdeepFlushCount());
  await setHidden(true);
  const paused = await until("the pause", async () => (await state()).paused, 5000).catch(() => false);
  await until("the flush", async () => (await page.evaluate(() => Module.digdeepFlushCount())) > flushes);
  const now = (await storedFiles())[savePath];
  await setHidden(false);
  if (!paused) return "the game did not pause";
  if (!now || (stored && now.time <= stored.time)) return "the stored save was not written";
  if ((await state()).paused) return "the game did not resume";
  return null;
});

await check("a reload restores the game", async () => {
  // Hidden first, as a page is before it unloads: its save is flushed to the store before the reload, while
  // one written in pagehide alone may not finish before the page is gone.
  const flushes = await page.evaluate(() => Module.digdeepFlushCount());
  await setHidden(true);
  await until("the flush", async () => (await page.evaluate(() => Module.digdeepFlushCount())) > flushes);
  const before = await state();
  const s = await openGame();
  if (s.money < before.money || !sameLevels(s.levels, before.levels) || s.miners !== before.miners) {
    return `after the reload: money ${s.money}, ${s.miners} miners, ${JSON.stringify(s.levels)}; before ` +
      `${before.money}, ${before.miners} miners, ${JSON.stringify(before.levels)}`;
  }
  return null;
});

await awayChecks({ check, game, out: options.out });

await check("an export is byte for byte the stored save, and the native game loads it", async () => {
  await page.tap("#gear");  // the export is in the settings
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#export")]);
  await page.tap("#settings-close");
  const file = path.join(work, "exported.comp3");
  await download.saveAs(file);
  const exported = readFileSync(file);
  const s = await state();
  await page.evaluate(() => Module.digdeepStored());
  const stored = (await storedFiles())[savePath];
  if (!stored || Buffer.compare(Buffer.from(stored.bytes), exported) !== 0) return "the export differs from the stored save";
  const data = path.join(work, "exported-data");
  mkdirSync(path.join(data, "SaveData"), { recursive: true });
  writeFileSync(path.join(data, "SaveData", "GameSave.comp3"), exported);
  const report = runNative([options.native, "--headless", "--seconds", "0", "--report", "--data-dir", data]);
  const money = Number(reportValue(report, "money at start"));
  if (!(money > 0 && money <= s.money)) return `the native game starts with ${money}, the page had ${s.money}`;
  if (!sameLevels(reportLevels(report), s.levels)) return `the native game has levels ${reportValue(report, "levels")}`;
  const kept = readdirSync(path.join(data, "SaveData")).filter((n) => n.startsWith("GameSave.comp3.unreadable"));
  return kept.length ? `the native game set the export aside as ${kept}` : null;
});

await check("the page starts without a network once it has been loaded", async () => {
  await page.evaluate(() => navigator.serviceWorker.ready);
  await until("the service worker to control the page", () => page.evaluate(() => !!navigator.serviceWorker.controller), 10000)
    .catch(async () => { await openGame(); });
  await stopServing();
  try {
    await page.reload();
    await page.waitForFunction(() => window.digdeepFirstFrameMs !== undefined, null, { timeout: 30000 });
  } finally {
    await serve();
  }
  return null;
});

await check("a wiped store starts a fresh game", async () => {
  await page.goto(origin + "/manifest.webmanifest");  // the game saves as it leaves; then the store goes
  await page.evaluate(() => new Promise((resolve) => {
    const wipe = indexedDB.deleteDatabase("/persistent");
    wipe.onsuccess = wipe.onerror = () => resolve();
  }));
  const s = await openGame();
  const fresh = Object.values(s.levels).every((l) => l === 1) && s.money === 0 && s.miners === 1;
  return fresh && s.notice === "" ? null : `not a fresh game: ${JSON.stringify({ money: s.money, levels: s.levels, notice: s.notice })}`;
});

await check("an unreadable stored save is kept aside and the on-screen line says so", async () => {
  const garbage = Array.from(Buffer.from("garbage where the save was"));
  await withStore(
    "return new Promise((resolve, reject) => { const tx = db.transaction('FILE_DATA', 'readwrite');" +
    " tx.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 33188, contents: new Uint8Array(arg.bytes) }, arg.path);" +
    " tx.oncomplete = resolve; tx.onerror = () => reject(tx.error); });",
    { bytes: garbage, path: savePath });
  const s = await openGame();
  await until("the notice", async () => (await state()).notice !== "", 10000).catch(() => {});
  const notice = (await state()).notice;
  await page.evaluate(() => Module.digdeepStored());
  const files = await storedFiles();
  const aside = Object.entries(files).find(([name, f]) => name !== savePath && Buffer.from(f.bytes).equals(Buffer.from(garbage)));
  if (!aside) return `the unreadable bytes are not kept (files: ${Object.keys(files).join(", ")})`;
  if (!notice) return "no line on screen";
  if (Object.values(s.levels).some((l) => l !== 1)) return "the game did not start fresh";
  console.log(`# kept aside as ${aside[0]}; the line says "${notice}"`);
  return null;
});

// A phone on its side shows the turn screen instead (phone.mjs); a tablet's landscape is tall enough to play.
await check("the canvas follows the rotation to landscape at its render scale", async () => {
  await page.setViewportSize({ width: 1024, height: 768 });
  const s = await until("the resize", async () => {
    const t = await state();
    return Math.abs(t.width - Math.round(1024 * t.renderScale)) <= 1 && Math.abs(t.height - Math.round(768 * t.renderScale)) <= 1 && t;
  });
  await sleep(1500);
  await page.screenshot({ path: path.join(options.out, "landscape.png") });
  await page.setViewportSize({ width: 390, height: 844 });
  return s ? null : "no resize";
});

await check("no errors on the page", async () => (pageErrors.length ? pageErrors.join("; ") : null));

const firstFrame = fresh ? Math.round(await page.evaluate(() => window.digdeepFirstFrameMs)) : undefined;
await context.close();

// ---- sessions that end without the page being hidden first ------------------------------------------
// Back (the back-forward cache on and off), the tab closed, the renderer crashed: each after a minute of
// touch play from the native save, in browsers of their own at once.
const sessionSeconds = Number(options.sessionSeconds || 65);
// And the save written as the page is left reaches the store by itself (the autosave off), where the page
// sends one.
const leftSaves = ["back, cache off", "tab closed"];
const sessions = await Promise.all([
  ...leavingWays.map((way) => ({ way, seconds: sessionSeconds })),
  ...leftSaves.map((way) => ({ way, seconds: 20, pagehideOnly: true })),
].map((run) => session({ ...run, launch: launcher(chromium, work, launchOptions), origin, save: nativeSave,
  log: console.log }).catch((error) => error.message)));
for (const [i, way] of leavingWays.entries()) {
  await check(`after ${sessionSeconds} s of touch play, ${way}: the game comes back from its last autosave, with no time away`,
    async () => sessions[i]);
}
for (const [i, way] of leftSaves.entries()) {
  await check(`${way}, the autosave off: the save written in pagehide is in the store at the next start`,
    async () => sessions[leavingWays.length + i]);
}
await stopServing();

await sameGameChecks({ check, options, work });

rmSync(work, { recursive: true, force: true });
if (firstFrame !== undefined) console.log(`# first frame ${firstFrame} ms after navigation; screenshots in ${options.out}`);
finish();
