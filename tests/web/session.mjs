// A session that ends without the page being hidden first: back with the back-forward cache on and off, the
// tab closed, the renderer crashed. Each runs in a browser of its own (its own profile and store): a played
// save imported, a minute of touch play with purchases, then the page left; the game that comes back is the
// last autosave's (at most one interval old) and shows no time away for the player's own minute.
import { mkdtempSync } from "node:fs";
import path from "node:path";

export const autosaveSeconds = 10;  // the game's autosave interval (Autosave::kIntervalSeconds)

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const sameLevels = (a, b) => Object.keys(b).every((kind) => a[kind] === b[kind]);

// How each way of leaving is done, and the page the game is read back from.
const leaving = {
  async "back, cache off"(context, page) {
    await page.goto(new URL("/manifest.webmanifest", page.url()).href);
    await page.goBack();
    return { page, restored: false };
  },
  async "back, cache on"(context, page) {
    await page.evaluate(() => { window.digdeepBeforeBack = true; });
    await page.goto(new URL("/manifest.webmanifest", page.url()).href);
    await sleep(500);
    await page.goBack({ waitUntil: "commit" });  // a page from the cache sends no load
    await page.waitForFunction(() => window.digdeepFirstFrameMs !== undefined, null, { timeout: 30000 });
    const cached = await page.evaluate(() => window.digdeepBeforeBack === true);
    return { page, restored: cached, notCached: !cached };
  },
  async "tab closed"(context, page) {
    const url = page.url();
    await page.close();
    const next = await context.newPage();
    await next.goto(url);
    return { page: next, restored: false };
  },
  async "renderer crashed"(context, page) {
    const url = page.url();
    const cdp = await context.newCDPSession(page);
    const crashed = new Promise((resolve) => page.once("crash", resolve));
    cdp.send("Page.crash").catch(() => {});
    await crashed;
    const next = await context.newPage();
    await next.goto(url);
    return { page: next, restored: false };
  },
};
export const leavingWays = Object.keys(leaving);

// One session: `launch(cacheOn)` opens a browser with a fresh profile; `origin` serves the page; `save` is a
// played save to start from; `seconds` of play. With `pagehideOnly` the autosave is off: what comes back is
// the save written as the page was left, or nothing of the play. Null when the game came back as it should,
// else why not.
export async function session({ way, launch, origin, save, seconds, log, pagehideOnly = false }) {
  const context = await launch(way === "back, cache on");
  try {
    let page = context.pages()[0] || (await context.newPage());
    const errors = [];
    const watch = (p) => p.on("pageerror", (error) => errors.push(error.message));
    watch(page);
    const state = (p) => p.evaluate(() => Module.digdeepState());
    const firstFrame = (p) => p.waitForFunction(() => window.digdeepFirstFrameMs !== undefined, null, { timeout: 30000 });
    await page.goto(origin + "/");
    await firstFrame(page);
    await Promise.all([
      page.waitForEvent("load", { timeout: 30000 }),
      page.setInputFiles("#import-file", { name: "GameSave.comp3", mimeType: "application/octet-stream", buffer: save }),
    ]);
    await firstFrame(page);
    const imported = await state(page);
    if (pagehideOnly) await page.evaluate(() => Module._digdeep_use_autosave(0));

    // Touches on the mine, and on the cheapest button that can be bought, until the last interval and a
    // little (then only touches on the mine: the levels stand and the money only grows).
    const start = Date.now(), end = start + seconds * 1000, lastPurchase = end - (autosaveSeconds + 3) * 1000;
    const box = await page.locator("#canvas").boundingBox();
    const history = [];
    let purchases = 0;
    while (Date.now() < end) {
      const s = await state(page);
      history.push({ at: Date.now(), money: s.money, levels: s.levels });
      // Not a merge: its two miners walk to each other for seconds of game time (far longer on a slow
      // machine's frames), and a page left meanwhile counts a crew that the save does not hold yet.
      const affordable = Object.entries(s.buttons).filter(([kind, b]) => b.enabled && kind !== "merge");
      if (Date.now() < lastPurchase && affordable.length) {
        const [, b] = affordable[0];
        await page.touchscreen.tap(box.x + ((b.x + b.w / 2) / s.width) * box.width,
          box.y + box.height - ((b.y + b.h / 2) / s.height) * box.height);
        purchases++;
      } else {
        await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height * 0.3);
      }
      await sleep(250);
    }
    const left = await state(page);
    const leftAt = Date.now();
    history.push({ at: leftAt, money: left.money, levels: left.levels });
    const back = await leaving[way](context, page);
    if (back.notCached) return "the page did not come back from the back-forward cache";
    if (back.page !== page) watch(back.page);
    page = back.page;
    if (!back.restored) await firstFrame(page);
    const s = await state(page);

    // At most one interval (and the time the last save takes to store) before the page was left.
    // A tap's purchase lands when the game next steps, which on a slow machine can be seconds after the
    // tap: the money to compare with is taken once the last purchase shows.
    const bought = history.filter((h) => sameLevels(h.levels, left.levels));
    const floor = bought.filter((h) => h.at <= leftAt - (autosaveSeconds + 2) * 1000).pop() || bought[0];
    log(`# ${way}${pagehideOnly ? " (the autosave off)" : ""}: ${seconds} s of play, ${left.autosaves} autosaves (${left.autosaveMs} ms each, worst ` +
      `${left.worstAutosaveMs} ms); imported money ${imported.money}, left with ${left.money}, back with ${s.money}`);
    if (s.away) return `the next start shows a time away: "${s.away.time}"`;
    if (!sameLevels(s.levels, left.levels) || s.miners !== left.miners) {
      return `back with levels ${JSON.stringify(s.levels)} and ${s.miners} miners, left with ` +
        `${JSON.stringify(left.levels)} and ${left.miners} (imported ${JSON.stringify(imported.levels)})`;
    }
    if (sameLevels(left.levels, imported.levels)) return `nothing was bought in ${purchases} touches on the panel`;
    if (pagehideOnly && s.money < left.money) return `back with money ${s.money}, left with ${left.money}`;
    if (!floor || s.money < floor.money) return `back with money ${s.money}, ${autosaveSeconds} s before leaving it was ${floor && floor.money}`;
    if (errors.length) return errors.join("; ");
    return null;
  } finally {
    await context.close();
  }
}

// A browser of its own with a fresh profile under `work`: the options the other checks use, and the
// back-forward cache on when asked (playwright turns it off by default).
export function launcher(chromium, work, launchOptions) {
  return (cacheOn) => chromium.launchPersistentContext(mkdtempSync(path.join(work, "session-")), {
    ...launchOptions,
    ignoreDefaultArgs: cacheOn ? ["--disable-back-forward-cache"] : [],
  });
}
