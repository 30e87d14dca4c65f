// The page's budget figures in Debian's Chromium (headless, SwiftShader for the GPU, phone emulation),
// printed as one JSON object for scripts/web-budget:
//   loadMs      page load to first frame (navigation start to the first frame drawn), a cold profile each
//               time: the median and the worst of --loads loads
//   frame       our code's main-thread time per frame (the game's step and its drawing calls) averaged over
//               --frames frames on the save given, stepping 1/60 s a frame as the native headless runner
//               does; beside it the renderer's whole main-thread task time per frame, the browser's included
//   node babysits a real browser: run it pinned (taskset) so the figures do not wander with the machine.
//   node budget.mjs --page build/web --save GameSave.comp3 [--loads 5] [--frames 600] [--chromium PATH]
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";
import { phoneOptions } from "./harness.mjs";
import { staticServer } from "./server.mjs";

const options = { loads: "5", frames: "600", chromium: "/usr/bin/chromium" };
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
if (!options.page || !options.save) {
  console.error("usage: node budget.mjs --page DIR --save FILE [--loads N] [--frames N]");
  process.exit(2);
}
const work = mkdtempSync(path.join(tmpdir(), "digdeep-budget-"));
const site = staticServer(options.page);
await site.start();

let profiles = 0;
async function phone() {
  return chromium.launchPersistentContext(path.join(work, `profile-${++profiles}`), phoneOptions(options.chromium));
}
const firstFrame = (page) =>
  page.waitForFunction(() => window.digdeepFirstFrameMs !== undefined, null, { timeout: 60000 });
const state = (page) => page.evaluate(() => Module.digdeepState());

// Cold loads: a new profile each time, so nothing comes from a cache or the service worker.
const loads = [];
for (let i = 0; i < Number(options.loads); i++) {
  const context = await phone();
  const page = context.pages()[0] || (await context.newPage());
  await page.goto(site.origin + "/");
  await firstFrame(page);
  loads.push(await page.evaluate(() => window.digdeepFirstFrameMs));
  await context.close();
}
loads.sort((a, b) => a - b);

// The save's frames.
const context = await phone();
const page = context.pages()[0] || (await context.newPage());
await page.goto(site.origin + "/");
await firstFrame(page);
await Promise.all([
  page.waitForEvent("load", { timeout: 60000 }),
  page.setInputFiles("#import-file", { name: "GameSave.comp3", mimeType: "application/octet-stream",
    buffer: readFileSync(options.save) }),
]);
await firstFrame(page);
const loaded = await state(page);
await page.evaluate(() => Module._digdeep_use_fixed_step(1));
const frames = Number(options.frames);
const waitFrames = async (n) => {
  const end = (await state(page)).frames + n;
  await page.waitForFunction((e) => Module.digdeepState().frames >= e, end, { timeout: 600000, polling: 200 });
};
await waitFrames(60);  // past the load's first frames: pools warm, the shaders compiled
// The main thread's own CPU time in each animation frame's callback (the game's frame), from the browser's
// trace: wall time would count the moments the software GPU's threads take the core from it.
const cdp = await context.newCDPSession(page);
const events = [];
cdp.on("Tracing.dataCollected", (message) => {
  for (const e of message.value) if (e.name === "FireAnimationFrame" && e.ph === "X") events.push(e);
});
const traced = new Promise((resolve) => cdp.once("Tracing.tracingComplete", resolve));
await cdp.send("Tracing.start", { transferMode: "ReportEvents", traceConfig: { includedCategories: ["devtools.timeline"] } });
await page.evaluate(() => Module._digdeep_reset_frame_times());
const startedAt = Date.now();
await page.waitForFunction((n) => Module.digdeepState().timed >= n, frames, { timeout: 900000, polling: 500 });
const measured = await state(page);
const wall = (Date.now() - startedAt) / 1000;
await cdp.send("Tracing.end");
await traced;
const callbacks = events.slice(-frames);
const mean = (key) => callbacks.reduce((sum, e) => sum + (e[key] || 0), 0) / callbacks.length / 1000;
await context.close();
await site.stop();
rmSync(work, { recursive: true, force: true });

console.log(JSON.stringify({
  loadMs: { median: loads[Math.floor(loads.length / 2)], worst: loads[loads.length - 1], all: loads },
  save: { money: loaded.money, levels: loaded.levels, miners: loaded.miners },
  frame: {
    frames: measured.timed,
    stepMs: measured.stepMs,
    drawMs: measured.drawMs,
    cpuMs: mean("tdur"),
    wallMs: mean("dur"),
    callbacks: callbacks.length,
    framesPerSecond: measured.timed / wall,
    canvas: `${measured.width}x${measured.height}`,
  },
}));
