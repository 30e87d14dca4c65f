// A slow phone: Chromium's software renderer (SwiftShader) at 390 x 844 and 3x, playing the bot's 30-minute
// save. The game keeps real time (its own clock within 2% of the page's) and draws at least 20 frames a
// second, at the render scale it reports (below the device's pixel ratio, at most 2).
//   node slow.mjs --page build/web [--chromium PATH] [--out DIR] [--save tests/data/bot30.comp3]
// Prints "ok - NAME" or "not ok - NAME: why" per check, then "N passed, N failed"; exits 1 on a failure.
import { mkdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { chromium } from "playwright-core";
import { gamePage } from "./game_page.mjs";
import { checks, phoneOptions, sleep, until } from "./harness.mjs";
import { staticServer } from "./server.mjs";

const options = { chromium: "/usr/bin/chromium", out: "build/web-tests", save: "tests/data/bot30.comp3" };
for (let i = 2; i < process.argv.length; i += 2) {
  const key = process.argv[i].replace(/^--/, "").replace(/-(\w)/g, (_, c) => c.toUpperCase());
  options[key] = process.argv[i + 1];
}
if (!options.page) {
  console.error("usage: node slow.mjs --page DIR [--chromium PATH] [--out DIR] [--save FILE]");
  process.exit(2);
}
mkdirSync(options.out, { recursive: true });
const minFps = 20, timeTolerance = 0.02, settleMs = 10000, measureMs = 10000;

const site = staticServer(options.page);
await site.start();
const { check, finish } = checks();
const launch = phoneOptions(options.chromium);
const browser = await chromium.launch({ executablePath: launch.executablePath, headless: true, args: launch.args });
const context = await browser.newContext({ viewport: launch.viewport, deviceScaleFactor: launch.deviceScaleFactor,
  isMobile: true, hasTouch: true });
const page = await context.newPage();
const game = gamePage(page, site.origin, await context.newCDPSession(page));
const log = [];
page.on("console", (m) => log.push(m.text()));

await check("the bot's 30-minute save on a software renderer at 3x: real time, 20 fps or more", async () => {
  // The save in the store, as an import leaves it (no recorded time: no time away).
  await game.withStore(
    "return new Promise((resolve, reject) => { const tx = db.transaction('FILE_DATA', 'readwrite');" +
    " const files = tx.objectStore('FILE_DATA'); files.put({ timestamp: new Date(), mode: 16877 }, arg.folder);" +
    " files.put({ timestamp: new Date(), mode: 33188, contents: new Uint8Array(arg.bytes) }, arg.folder + '/GameSave.comp3');" +
    " tx.oncomplete = resolve; tx.onerror = () => reject(tx.error); });",
    { bytes: Array.from(readFileSync(options.save)), folder: "/persistent/SaveData" });
  let s = await game.openGame();
  if (s.miners < 2) return `the save did not load: ${s.miners} miners`;
  if (s.away) {
    const at = await game.cssPoint(s, s.away.x + s.away.w / 2, s.away.y + s.away.h / 2);
    await game.tapAt(at.x, at.y);
    await until("the away panel to go", async () => !(await game.state()).away);
  }
  await sleep(settleMs);  // the render scale finds its level
  await page.evaluate(() => { Module._digdeep_reset_frame_times(); window.slowStart = performance.now(); });
  await sleep(measureMs);
  s = await game.state();
  const wall = await page.evaluate(() => (performance.now() - window.slowStart) / 1000);
  await page.screenshot({ path: path.join(options.out, "slow.png") });
  const fps = s.timed / wall, pace = s.gameSeconds / wall;
  console.log(`# ${s.timed} frames in ${wall.toFixed(2)} s: ${fps.toFixed(1)} fps, game time ${pace.toFixed(3)}x real ` +
    `time (${s.droppedSeconds} s dropped), render scale ${s.renderScale}, shadows ${s.shadows ? "on" : "off"}, canvas ${s.width} x ${s.height}`);
  if (!(Math.abs(pace - 1) <= timeTolerance)) return `game time runs at ${pace.toFixed(3)}x real time`;
  if (!(fps >= minFps)) return `${fps.toFixed(1)} drawn frames a second, under ${minFps}`;
  if (!(s.renderScale > 0 && s.renderScale <= 2)) return `render scale ${s.renderScale}, not within (0, 2]`;
  if (Math.abs(s.width - Math.round(390 * s.renderScale)) > 1) return `the canvas draws ${s.width} px wide at scale ${s.renderScale}`;
  return null;
});

await browser.close();
await site.stop();
finish();
