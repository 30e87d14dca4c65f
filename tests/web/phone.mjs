// A phone in the hand, at the shapes the page is played in (390 x 844 at 3x, 360 x 780, 320 x 568) and on its
// side (844 x 390): every control, the game's (the rectangles it reports) and the page's own, at least 44 x 44
// CSS px with 8 between two; no word of the page under 11 px; the save's Export and Import and the sound
// switch only in the settings behind the gear, which opens neither while loading nor while the panel of a time
// away waits; on its side a "turn your phone" screen, behind which the game stands still and loses or gains
// nothing. Screenshots of each shape go to --out.
//   node phone.mjs --page build/web [--chromium PATH] [--out DIR]
// Prints "ok - NAME" or "not ok - NAME: why" per check, then "N passed, N failed"; exits 1 on a failure.
import { mkdirSync } from "node:fs";
import path from "node:path";
import { chromium } from "playwright-core";
import { checks, phoneOptions, sleep } from "./harness.mjs";
import { staticServer } from "./server.mjs";

const options = { chromium: "/usr/bin/chromium", out: "build/web-tests" };
for (let i = 2; i < process.argv.length; i += 2) {
  const key = process.argv[i].replace(/^--/, "").replace(/-(\w)/g, (_, c) => c.toUpperCase());
  options[key] = process.argv[i + 1];
}
if (!options.page) {
  console.error("usage: node phone.mjs --page DIR [--chromium PATH] [--out DIR]");
  process.exit(2);
}
mkdirSync(options.out, { recursive: true });

const finger = 44, room = 8, readable = 11;
const shapes = [
  { name: "390x844", width: 390, height: 844, ratio: 3 },
  { name: "360x780", width: 360, height: 780, ratio: 2 },
  { name: "320x568", width: 320, height: 568, ratio: 2 },
];
const side = { name: "844x390", width: 844, height: 390, ratio: 3 };

const site = staticServer(options.page);
await site.start();
const { check, finish } = checks();
const launch = phoneOptions(options.chromium);
const browser = await chromium.launch({ executablePath: launch.executablePath, headless: true, args: launch.args });
const open = async (shape) => {
  const context = await browser.newContext({ viewport: { width: shape.width, height: shape.height },
    deviceScaleFactor: shape.ratio, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  return { context, page, errors };
};
const state = (page) => page.evaluate(() => Module.digdeepState());
const started = (page) => page.waitForFunction(() => window.digdeepFirstFrameMs !== undefined, null, { timeout: 60000 });
async function until(what, test, ms = 10000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

// The game's rectangles (device pixels from the bottom left) in CSS pixels of the page, top-left origin.
async function gameRects(page, s) {
  const box = await page.locator("#canvas").boundingBox();
  const css = (r) => ({ x: box.x + (r.x / s.width) * box.width, y: box.y + box.height - ((r.y + r.h) / s.height) * box.height,
    w: (r.w / s.width) * box.width, h: (r.h / s.height) * box.height });
  const rects = Object.entries(s.buttons).map(([name, r]) => ({ name: `the ${name} button`, ...css(r) }));
  // The game's speaker is not drawn on the page (the state still gives where it would be): the sound switch
  // is in the settings.
  if (s.away) rects.push({ name: "Collect", ...css(s.away) });
  return rects;
}
// The page's visible controls, CSS pixels.
const pageRects = (page) => page.evaluate(() => [...document.querySelectorAll("button")]
  .filter((b) => b.offsetParent !== null || getComputedStyle(b).position === "fixed" && !b.closest("[hidden]"))
  .map((b) => { const r = b.getBoundingClientRect(); return { name: `#${b.id}`, x: r.x, y: r.y, w: r.width, h: r.height }; })
  .filter((r) => r.w > 0 && r.h > 0));
const gap = (a, b) => Math.max(b.x - (a.x + a.w), a.x - (b.x + b.w), b.y - (a.y + a.h), a.y - (b.y + b.h));
function sizeProblems(rects) {
  const bad = [];
  for (const r of rects) {
    if (r.w < finger || r.h < finger) bad.push(`${r.name} ${r.w.toFixed(1)} x ${r.h.toFixed(1)}`);
  }
  for (let i = 0; i < rects.length; i++) {
    for (let j = i + 1; j < rects.length; j++) {
      const g = gap(rects[i], rects[j]);
      if (g < room) bad.push(`${rects[i].name} and ${rects[j].name} ${g.toFixed(1)} apart`);
    }
  }
  return bad;
}
const describe = (rects) => rects.map((r) => `${r.name} ${r.w.toFixed(0)}x${r.h.toFixed(0)}`).join(", ");
// The page's own words on screen under `readable` px.
const smallWords = (page) => page.evaluate((least) => {
  const small = [];
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const element = node.parentElement;
    if (!node.textContent.trim() || element.closest("[hidden], script, style")) continue;
    if (element.getClientRects().length === 0) continue;
    const size = parseFloat(getComputedStyle(element).fontSize);
    if (size < least) small.push(`"${node.textContent.trim()}" ${size} px`);
  }
  return small;
}, readable);
const visible = (page, selector) => page.evaluate((s) => {
  const e = document.querySelector(s);
  return !!e && !e.closest("[hidden]") && e.getClientRects().length > 0;
}, selector);

for (const shape of shapes) {
  await check(`${shape.name}: the settings behind one gear, closed while loading; every control takes a finger, every word reads`, async () => {
    const { context, page, errors } = await open(shape);
    try {
      await page.goto(site.origin + "/", { waitUntil: "commit" });
      await page.waitForSelector("#canvas", { state: "attached" });
      const loading = await page.evaluate(() => {
        const gear = document.getElementById("gear");
        return { gear: gear ? gear.disabled : null, started: window.digdeepFirstFrameMs !== undefined };
      });
      for (const id of ["#export", "#import"]) {
        if (await visible(page, id)) return `${id} shows on the main screen`;
      }
      if (!loading.started && loading.gear !== true) return `while loading the gear is ${loading.gear === null ? "missing" : "live"}`;
      await started(page);
      await sleep(1500);
      const s = await state(page);
      await page.screenshot({ path: path.join(options.out, `phone-${shape.name}.png`) });
      if (await page.evaluate(() => document.getElementById("gear").disabled)) return "the gear stays disabled once the game runs";
      const main = [...(await gameRects(page, s)), ...(await pageRects(page))];
      const mainBad = sizeProblems(main);
      console.log(`# ${shape.name} main screen: ${describe(main)}`);
      if (mainBad.length) return `on the main screen: ${mainBad.join("; ")}`;
      const words = await smallWords(page);
      if (words.length) return `small words: ${words.join(", ")}`;

      await page.tap("#gear");
      await page.waitForSelector("#settings", { state: "visible", timeout: 3000 });
      await page.screenshot({ path: path.join(options.out, `settings-${shape.name}.png`) });
      const inPanel = (await pageRects(page)).filter((r) => ["#sound", "#export", "#import", "#settings-close"].includes(r.name));
      console.log(`# ${shape.name} settings: ${describe(inPanel)}`);
      if (inPanel.length !== 4) return `the settings show ${describe(inPanel)}`;
      const panelBad = sizeProblems(inPanel);
      if (panelBad.length) return `in the settings: ${panelBad.join("; ")}`;
      const panelWords = await smallWords(page);
      if (panelWords.length) return `small words in the settings: ${panelWords.join(", ")}`;
      // The sound switch is the game's mute, and says which it is.
      const before = (await state(page)).muted;
      await page.tap("#sound");
      const switched = await until("the mute", async () => (await state(page)).muted !== before && true, 3000).catch(() => false);
      if (!switched) return "the sound switch did not change the game's mute";
      await sleep(400);
      const label = await page.textContent("#sound");
      if (label !== (before ? "Sound: on" : "Sound: off")) return `the switch says "${label}" with the sound ${before ? "on" : "off"}`;
      await page.tap("#sound");
      await until("the sound back", async () => (await state(page)).muted === before, 3000);
      await page.tap("#settings-close");
      if (await visible(page, "#settings")) return "Close left the settings open";
      return errors.length ? errors.join("; ") : null;
    } finally {
      await context.close();
    }
  });
}

await check("while the panel of a time away waits the gear is disabled, and Collect takes a finger; after it the gear opens", async () => {
  const { context, page, errors } = await open(shapes[2]);
  try {
    await page.goto(site.origin + "/");
    await started(page);
    await page.evaluate(() => { Module._digdeep_save_now(); return Module.digdeepStored(); });
    await page.goto(site.origin + "/manifest.webmanifest");  // the game gone; then its save is an hour old
    await sleep(500);
    await page.evaluate((line) => new Promise((resolve, reject) => {
      const request = indexedDB.open("/persistent");
      request.onsuccess = () => {
        const tx = request.result.transaction("FILE_DATA", "readwrite");
        tx.objectStore("FILE_DATA").put({ timestamp: new Date(), mode: 33188, contents: new TextEncoder().encode(line) },
          "/persistent/SaveData/LastSave.txt");
        tx.oncomplete = () => { request.result.close(); resolve(); };
        tx.onerror = () => reject(tx.error);
      };
      request.onerror = () => reject(request.error);
    }), `saved_at=${(Date.now() / 1000 - 3600).toFixed(3)}\n`);
    await page.goto(site.origin + "/");
    await started(page);
    const s = await until("the panel", async () => { const t = await state(page); return t.away && t; });
    await sleep(600);
    await page.screenshot({ path: path.join(options.out, "away-gear-320x568.png") });
    if (!(await page.evaluate(() => document.getElementById("gear").disabled))) return "the gear is live over the panel";
    await page.tap("#gear", { force: true }).catch(() => {});
    if (await visible(page, "#settings")) return "the settings opened over the panel";
    const collect = (await gameRects(page, s)).find((r) => r.name === "Collect");
    console.log(`# the away panel at 320x568: Collect ${collect.w.toFixed(1)} x ${collect.h.toFixed(1)}`);
    if (collect.w < finger || collect.h < finger) return `Collect is ${collect.w.toFixed(1)} x ${collect.h.toFixed(1)}`;
    await page.touchscreen.tap(collect.x + collect.w / 2, collect.y + collect.h / 2);
    await until("the panel to go", async () => !(await state(page)).away, 5000);
    await until("the gear", () => page.evaluate(() => !document.getElementById("gear").disabled), 3000);
    return errors.length ? errors.join("; ") : null;
  } finally {
    await context.close();
  }
});

await check("on its side the page shows the turn screen and the game stands still; upright again it plays on, nothing granted", async () => {
  const { context, page, errors } = await open(shapes[0]);
  try {
    await page.goto(site.origin + "/");
    await started(page);
    await sleep(1000);
    const upright = await state(page);
    await page.setViewportSize({ width: side.width, height: side.height });
    await until("the turn screen", () => visible(page, "#turn"), 3000);
    const stopped = await until("the pause", async () => { const t = await state(page); return t.paused && t; }, 3000)
      .catch(() => null);
    if (!stopped) return "the game runs on behind the turn screen";
    await sleep(1500);
    await page.screenshot({ path: path.join(options.out, `phone-${side.name}.png`) });
    const still = await state(page);
    if (still.frames !== stopped.frames || still.money !== stopped.money) {
      return `behind the turn screen frames ${stopped.frames} -> ${still.frames}, money ${stopped.money} -> ${still.money}`;
    }
    const covers = await page.evaluate(() => {
      const r = document.getElementById("turn").getBoundingClientRect();
      return r.width >= innerWidth && r.height >= innerHeight && document.elementFromPoint(innerWidth / 2, innerHeight / 2).closest("#turn") !== null;
    });
    if (!covers) return "the turn screen does not cover the game";
    if (!(await page.evaluate(() => document.getElementById("gear").disabled))) return "the gear is live behind the turn screen";
    const words = await smallWords(page);
    if (words.length) return `small words: ${words.join(", ")}`;
    await page.setViewportSize({ width: shapes[0].width, height: shapes[0].height });
    await until("the turn screen to go", async () => !(await visible(page, "#turn")), 3000);
    const back = await until("the game to play on", async () => { const t = await state(page); return !t.paused && t.frames > still.frames + 5 && t; });
    if (back.away) return `upright again after a few seconds the game granted a time away: ${JSON.stringify(back.away)}`;
    if (back.money < upright.money) return `money ${upright.money} became ${back.money}`;
    // The canvas is the upright page again at the render scale the game chose (a slow machine lowers it).
    const fits = (t) => Math.abs(t.width - Math.round(shapes[0].width * t.renderScale)) <= 1 &&
      Math.abs(t.height - Math.round(shapes[0].height * t.renderScale)) <= 1;
    const sized = await until("the canvas at its render scale", async () => { const t = await state(page); return fits(t) && t; }, 3000)
      .catch(() => null);
    if (!sized) {
      const t = await state(page);
      return `the canvas is ${t.width} x ${t.height}, not the page at render scale ${t.renderScale} (was ${upright.width} x ${upright.height})`;
    }
    return errors.length ? errors.join("; ") : null;
  } finally {
    await context.close();
  }
});

await check("a game started on its side waits behind the turn screen from its first frame", async () => {
  const { context, page, errors } = await open(side);
  try {
    await page.goto(site.origin + "/");
    if (!(await until("the turn screen", () => visible(page, "#turn"), 5000).catch(() => false))) return "no turn screen";
    await started(page);
    const first = await until("the pause", async () => { const t = await state(page); return t.paused && t; }, 3000).catch(() => null);
    if (!first) return "the game runs behind the turn screen";
    await sleep(1000);
    const later = await state(page);
    if (later.frames !== first.frames) return `the game stepped ${later.frames - first.frames} frames behind it`;
    return errors.length ? errors.join("; ") : null;
  } finally {
    await context.close();
  }
});

await browser.close();
await site.stop();
finish();
