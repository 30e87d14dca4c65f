// A time away: the page reopened after an hour, shown after an hour hidden, back from the back-forward cache,
// and a clock set back. The game's panel shows what the mine made, the world waits for it, and its button
// takes the grant once.
import path from "node:path";
import { sleep, until } from "./harness.mjs";
import { sameLevels } from "./native.mjs";

export async function awayChecks({ check, game, out }) {
  const { page, state, openGame, withStore, storedFiles, tapAt, cssPoint, setHidden } = game;
  const timePath = "/persistent/SaveData/LastSave.txt";
  // The recorded time of the last save in the store's time file, seconds since 1970 (undefined: none).
  async function storedSaveTime() {
    const file = (await storedFiles())[timePath];
    const match = file && /^saved_at=(-?[0-9.]+)\n$/.exec(Buffer.from(file.bytes).toString());
    return match ? Number(match[1]) : undefined;
  }
  // Hidden, as a page is before it unloads or while it is in the background: its save and the save's time are
  // in the store once the flush is done.
  async function hideAndStore() {
    const flushes = await page.evaluate(() => Module.digdeepFlushCount());
    await setHidden(true);
    await until("the flush", async () => (await page.evaluate(() => Module.digdeepFlushCount())) > flushes);
    await page.evaluate(() => Module.digdeepStored());
  }
  // The page's frames (`timed`): the game's own (`frames`) stand still while the panel shows.
  const frameCount = async (n) => {
    const f = (await state()).timed;
    await until(`${n} frames`, async () => (await state()).timed >= f + n);
  };
  // While the panel shows the world waits: a touch on Hire under it buys nothing and nothing is earned. Its
  // button takes the grant; then the game plays on. The state once taken, or why not.
  async function collect(s) {
    const hire = s.buttons.hire;
    const p = await cssPoint(s, hire.x + hire.w / 2, hire.y + hire.h / 2);
    await tapAt(p.x, p.y);
    await frameCount(3);
    const waiting = await state();
    if (!waiting.away) return "the touch on Hire took the panel away";
    if (waiting.money !== s.money || !sameLevels(waiting.levels, s.levels)) {
      return `while the panel showed, money ${s.money} became ${waiting.money}, levels ${JSON.stringify(waiting.levels)}`;
    }
    const b = s.away;
    const q = await cssPoint(s, b.x + b.w / 2, b.y + b.h / 2);
    await tapAt(q.x, q.y);
    const taken = await until("the panel to go", async () => { const t = await state(); return !t.away && t; }, 5000)
      .catch(() => null);
    if (!taken) return "the panel's button did not take the grant";
    await frameCount(5);
    return taken.paused ? "the game did not play on" : null;
  }
  // The panel as a return after `seconds` away shows it, against the money the game was left with.
  function awayProblem(s, seconds, moneyLeft) {
    const away = s.away;
    if (!away) return `no panel after ${seconds} s away`;
    if (!(away.seconds >= seconds && away.seconds < seconds + 120)) return `away ${away.seconds} s, not about ${seconds}`;
    if (!/^Away for 1 h( 0[0-2] min)?$/.test(away.time)) return `the panel says "${away.time}"`;
    if (!(away.money > 0) || !away.moneyLine.startsWith("+")) return `the panel grants ${away.money} ("${away.moneyLine}")`;
    if (s.money !== moneyLeft + away.money) return `money ${s.money}, left with ${moneyLeft} and granted ${away.money}`;
    return null;
  }

  await check("a return after an hour away shows what the mine made; its button takes it, once", async () => {
    await hideAndStore();
    const left = await state();
    const saved = await storedSaveTime();
    if (saved === undefined || Math.abs(saved - Date.now() / 1000) > 30) return `the store's time of the save is ${saved}, not now`;
    await withStore("return null;");  // the game page gone, and whatever it wrote as it left
    await sleep(500);
    const hourAgo = Date.now() / 1000 - 3600;
    await withStore(
      "return new Promise((resolve, reject) => { const tx = db.transaction('FILE_DATA', 'readwrite');" +
      " tx.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 33188, contents: new Uint8Array(arg.bytes) }, arg.path);" +
      " tx.oncomplete = resolve; tx.onerror = () => reject(tx.error); });",
      { bytes: Array.from(Buffer.from(`saved_at=${hourAgo.toFixed(3)}\n`)), path: timePath });
    const s = await openGame();
    const problem = awayProblem(s, 3600, left.money);
    if (problem) return problem;
    await frameCount(3);
    await page.screenshot({ path: path.join(out, "away.png") });
    await page.evaluate(() => Module.digdeepStored());
    const granted = await storedSaveTime();
    if (!(granted >= hourAgo + 3600)) return `the grant was stored with the time ${granted}, not now`;
    const why = await collect(s);
    if (why) return why;
    await hideAndStore();
    const before = await state();
    const again = await openGame();
    if (again.away) return `the reload granted again: ${JSON.stringify(again.away)}`;
    if (again.money < before.money || again.money >= before.money + s.away.money / 2) {
      return `the reload has money ${again.money}, the game was left with ${before.money}`;
    }
    console.log(`# an hour away: ${s.away.time}, ${s.away.moneyLine}, ${s.away.floors} floors; screenshot away.png`);
    return null;
  });

  // The page's clock as a check left it, and the page shown: what follows runs on the real time.
  async function realTimeShown() {
    await page.evaluate(() => { if (window.digdeepRealNow) Date.now = window.digdeepRealNow; });
    if (await page.evaluate(() => document.hidden)) await setHidden(false);
  }

  await check("a page shown again after an hour hidden, or back from the back-forward cache, shows what the mine made; a clock set back grants nothing", () => hiddenAway().finally(realTimeShown));
  async function hiddenAway() {
    await hideAndStore();
    const left = await state();
    // An hour passes while the page is hidden: the page's clock runs an hour ahead from here on.
    await page.evaluate(() => {
      const realNow = Date.now;
      window.digdeepRealNow = realNow;
      Date.now = () => realNow() + 3600e3;
    });
    await setHidden(false);
    const s = await until("the panel", async () => { const t = await state(); return t.away && t; }, 10000).catch(() => null);
    if (!s) return "no panel on showing the page after an hour";
    const problem = awayProblem(s, 3600, left.money);
    if (problem) return problem;
    const why = await collect(s);
    if (why) return why;
    // Closed into the back-forward cache (a pagehide without hiding), and back an hour later: the next frame
    // finds the page shown.
    const closedWith = await page.evaluate(() => {
      const money = Module.digdeepState().money;
      window.dispatchEvent(new PageTransitionEvent("pagehide", { persisted: true }));
      const realNow = window.digdeepRealNow;
      Date.now = () => realNow() + 2 * 3600e3;
      return money;
    });
    const back = await until("the panel", async () => { const t = await state(); return t.away && t; }, 10000).catch(() => null);
    if (!back) return "no panel on coming back from the back-forward cache after an hour";
    const cached = awayProblem(back, 3600, closedWith);
    if (cached) return `back from the cache: ${cached}`;
    const taken = await collect(back);
    if (taken) return taken;
    // Hidden again, and the clock set back to the real time: showing the page grants nothing, and the saves keep the
    // later time.
    await hideAndStore();
    const ahead = await storedSaveTime();
    await page.evaluate(() => { Date.now = window.digdeepRealNow; });
    await setHidden(false);
    await frameCount(5);
    const setBack = await state();
    if (setBack.away || setBack.paused) return `after the clock was set back: ${JSON.stringify({ away: setBack.away, paused: setBack.paused })}`;
    await hideAndStore();
    const kept = await storedSaveTime();
    await setHidden(false);
    if (!(kept >= ahead)) return `the clock set back moved the time of the save from ${ahead} to ${kept}`;
    return null;
  }
}
