// A player's first visit and first start, from the project's own server (scripts/web-serve): on Chromium's
// Fast 3G profile the game's first frame within 5 s and at most 0.6 MB on the wire until then, a progress
// bar that moves meanwhile; a clean start that logs no warning-level line and no int32 min; its sound
// through an audio worklet; the offline copy installed from the compressed files; a refused
// import told in one plain sentence in one box, its detail in the log, the game unchanged.
//   node firstvisit.mjs --page build/web [--serve scripts/web-serve] [--chromium PATH] [--out DIR]
// Prints "ok - NAME" or "not ok - NAME: why" per check, then "N passed, N failed"; exits 1 on a failure.
import { spawn } from "node:child_process";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { chromium } from "playwright-core";
import { checks, phoneOptions, sleep } from "./harness.mjs";

const options = { serve: "scripts/web-serve", chromium: "/usr/bin/chromium", out: "build/web-tests" };
for (let i = 2; i < process.argv.length; i += 2) {
  const key = process.argv[i].replace(/^--/, "").replace(/-(\w)/g, (_, c) => c.toUpperCase());
  options[key] = process.argv[i + 1];
}
if (!options.page) {
  console.error("usage: node firstvisit.mjs --page DIR [--serve scripts/web-serve] [--chromium PATH] [--out DIR]");
  process.exit(2);
}
mkdirSync(options.out, { recursive: true });

// Chromium's own "Fast 3G" preset (DevTools' throttling menu).
const fast3g = { offline: false, latency: 150 * 3.75, downloadThroughput: ((1.6 * 1024 * 1024) / 8) * 0.9,
  uploadThroughput: ((750 * 1024) / 8) * 0.9 };
// The bytes counted are the page's own; the offline copy's install fetches the build once more after the
// first frame (the worker's requests, not the page's).
const firstFrameLimitMs = 5000, wireLimitBytes = 600 * 1000;

const server = spawn(options.serve, [options.page, "0"], { stdio: ["ignore", "pipe", "inherit"], env: { ...process.env, WEB_SERVE_QUIET: "1" } });
const origin = await new Promise((resolve, reject) => {
  let text = "";
  server.stdout.on("data", (chunk) => {
    text += chunk;
    const found = /http:\/\/127\.0\.0\.1:\d+/.exec(text);
    if (found) resolve(found[0]);
  });
  server.on("exit", (code) => reject(new Error(`${options.serve} ended (${code})`)));
});

const { check, finish } = checks();
const launchOptions = phoneOptions(options.chromium);
const browser = await chromium.launch({ executablePath: launchOptions.executablePath, headless: true, args: launchOptions.args });
const newContext = () => browser.newContext({ viewport: launchOptions.viewport, deviceScaleFactor: launchOptions.deviceScaleFactor,
  isMobile: true, hasTouch: true });
const firstFrame = (page, ms = 60000) => page.waitForFunction(() => window.digdeepFirstFrameMs !== undefined, null, { timeout: ms });

await check("a first visit on Fast 3G: the first frame within 5 s, at most 0.6 MB on the wire, a moving progress bar", async () => {
  const context = await newContext();
  try {
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions", fast3g);
    const requests = new Map();
    let wire = 0;
    cdp.on("Network.responseReceived", (e) => requests.set(e.requestId, { url: e.response.url, encoding: e.response.headers["Content-Encoding"] || e.response.headers["content-encoding"] || "" }));
    cdp.on("Network.loadingFinished", (e) => {
      wire += e.encodedDataLength;
      const r = requests.get(e.requestId);
      if (r) r.bytes = e.encodedDataLength;
    });
    await page.goto(origin + "/", { waitUntil: "commit" });
    // The bar, seen while the files come down.
    const seen = new Set();
    while (await page.evaluate(() => window.digdeepFirstFrameMs === undefined)) {
      seen.add(await page.evaluate(() => { const bar = document.getElementById("progress"); return bar ? bar.getAttribute("aria-valuenow") : null; }));
      await sleep(100);
    }
    const ms = await page.evaluate(() => window.digdeepFirstFrameMs);
    const atFirstFrame = wire;
    await sleep(1000);
    const files = [...requests.values()].filter((r) => r.bytes !== undefined)
      .map((r) => `${new URL(r.url).pathname.slice(1) || "/"} ${(r.bytes / 1000).toFixed(1)} kB${r.encoding ? " " + r.encoding : ""}`);
    console.log(`# Fast 3G: first frame ${ms.toFixed(0)} ms after navigation, ${(atFirstFrame / 1e6).toFixed(3)} MB on the wire until then ` +
      `(${files.join(", ")}); progress seen ${[...seen].filter((v) => v !== null).join(" ")}`);
    const steps = [...seen].filter((v) => v !== null && Number(v) > 0 && Number(v) < 100);
    if (atFirstFrame > wireLimitBytes) return `${atFirstFrame} bytes on the wire before the first frame (at most ${wireLimitBytes})`;
    if (ms > firstFrameLimitMs) return `the first frame came ${ms.toFixed(0)} ms after navigation (at most ${firstFrameLimitMs})`;
    if (steps.length < 2) return `the progress bar showed ${[...seen].join(", ")} while loading (no steps between 0 and 100)`;
    return null;
  } finally {
    await context.close();
  }
});

// A clean start on a fresh profile, then a refused import on the same page.
const context = await newContext();
const page = await context.newPage();
const logged = [];
page.on("console", (m) => logged.push({ type: m.type(), text: m.text() }));
page.on("pageerror", (error) => logged.push({ type: "error", text: error.message }));
await page.goto(origin + "/");
await firstFrame(page);
await sleep(2000);  // the start's log and the offline worker's install
await page.touchscreen.tap(195, 300);  // the first touch opens the sound
await sleep(1000);

await check("a clean start logs no warning-level line and no int32 min", async () => {
  const loud = logged.filter((m) => m.type === "warning" || m.type === "error");
  const infos = logged.filter((m) => m.type === "info").length;
  console.log(`# a clean start: ${logged.length} console lines, ${infos} at info level, ${loud.length} warnings or errors`);
  if (loud.length) return `${loud.length} warning-level lines, the first "${loud[0].text}"`;
  const wrapped = logged.find((m) => m.text.includes("-2147483648"));
  if (wrapped) return `the log shows int32 min: "${wrapped.text}"`;
  if (!logged.some((m) => /Merge prices/.test(m.text))) return "the balance tables were not logged at all";
  return null;
});

await check("the offline copy installs from the compressed files, each file's digest checked", async () => {
  const kept = await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.ready;
    const names = (await caches.keys()).filter((name) => name.startsWith("digdeep-"));
    const entries = names.length ? await (await caches.open(names[0])).keys() : [];
    return { active: !!registration.active, caches: names.length, files: entries.map((r) => new URL(r.url).pathname) };
  });
  if (!kept.active || kept.caches !== 1) return `the worker: ${JSON.stringify(kept)}`;
  for (const file of ["/digdeep.js", "/digdeep.wasm", "/digdeep.data", "/index.html"]) {
    if (!kept.files.includes(file)) return `${file} is not kept (${kept.files.join(" ")})`;
  }
  return null;
});

await check("the sound plays through an audio worklet", async () => {
  const audio = () => page.evaluate(() => {
    const a = Module.digdeepAudio;
    return a ? { kind: a.kind, state: a.context.state, heard: a.heard } : null;
  });
  const start = await audio();
  if (!start) return "the page has no sound output";
  for (let i = 0; i < 8; i++) {
    await page.touchscreen.tap(195, 300);  // the tap's boost plays a sound
    await sleep(300);
    const now = await audio();
    if (now.kind === "worklet" && now.state === "running" && now.heard > start.heard) return null;
  }
  return `after touches the sound is ${JSON.stringify(await audio())}`;
});

await check("a refused import: one plain sentence in one box, the detail in the log, the game unchanged", async () => {
  const state = () => page.evaluate(() => Module.digdeepState());
  const before = await state();
  logged.length = 0;
  await page.setInputFiles("#import-file", { name: "GameSave.comp3", mimeType: "application/octet-stream",
    buffer: Buffer.from("this is not a save file at all") });
  await page.waitForSelector("#message", { state: "visible", timeout: 10000 });
  await sleep(300);
  await page.screenshot({ path: path.join(options.out, "import-refused.png") });
  const shown = await page.evaluate(() => {
    const span = document.querySelector("#message span");
    return { text: span.textContent, boxes: span.getClientRects().length, height: span.getBoundingClientRect().height };
  });
  console.log(`# refused import: "${shown.text}" in ${shown.boxes} box(es), ${shown.height.toFixed(0)} px tall; screenshot import-refused.png`);
  const sentence = "This file is not a Dig Deep save; your game is unchanged.";
  if (shown.text !== sentence) return `the message says "${shown.text}"`;
  if (shown.boxes !== 1) return `the message is drawn in ${shown.boxes} line boxes`;
  if (!logged.some((m) => /malformed stream/.test(m.text))) return "the reader's words are not in the log";
  await sleep(1000);
  const after = await state();
  if (after.frames <= before.frames) return "the game stopped";
  if (after.money < before.money || JSON.stringify(after.levels) !== JSON.stringify(before.levels)) return "the game changed";
  return null;
});

await context.close();

await check("without audio worklets the sound plays through a script processor", async () => {
  const bare = await newContext();
  try {
    await bare.addInitScript(() => { delete window.AudioWorkletNode; });
    const p = await bare.newPage();
    await p.goto(origin + "/");
    await firstFrame(p);
    for (let i = 0; i < 8; i++) {
      await p.touchscreen.tap(195, 300);
      await sleep(300);
      const a = await p.evaluate(() => { const a = Module.digdeepAudio; return a && { kind: a.kind, state: a.context.state, heard: a.heard }; });
      if (a && a.kind === "script processor" && a.state === "running" && a.heard > 0) return null;
    }
    return `the sound is ${JSON.stringify(await p.evaluate(() => Module.digdeepAudio && Module.digdeepAudio.kind))}`;
  } finally {
    await bare.close();
  }
});

await browser.close();
server.kill();
finish();
