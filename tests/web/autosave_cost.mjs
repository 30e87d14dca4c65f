// What the autosave costs on the page: a played save imported, then rounds of touch play with the autosave
// on and off in turn; per round the longest frame (the game's step, autosave and drawing) and the mean and
// worst autosave: the save in the frame, and the start of its write to IndexedDB just after it.
//   node autosave_cost.mjs --page build/web --save tests/data/bot60.comp3 [--seconds 30] [--rounds 2]
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";
import { staticServer } from "./server.mjs";

const options = { seconds: "30", rounds: "2", chromium: "/usr/bin/chromium" };
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
const site = staticServer(options.page);
await site.start();
const profile = mkdtempSync(path.join(tmpdir(), "digdeep-autosave-cost-"));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: options.chromium, headless: true,
  args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader"],
  viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
});
const page = context.pages()[0] || (await context.newPage());
const firstFrame = () => page.waitForFunction(() => window.digdeepFirstFrameMs !== undefined, null, { timeout: 30000 });
await page.goto(site.origin + "/");
await firstFrame();
await Promise.all([
  page.waitForEvent("load", { timeout: 30000 }),
  page.setInputFiles("#import-file", { name: "GameSave.comp3", mimeType: "application/octet-stream", buffer: readFileSync(options.save) }),
]);
await firstFrame();
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
await sleep(5000);  // past the start's first frames
for (let round = 0; round < Number(options.rounds); round++) {
  for (const on of [1, 0]) {
    await page.evaluate((o) => { Module._digdeep_use_autosave(o); Module._digdeep_reset_frame_times(); Module.digdeepFlushCosts(true); }, on);
    const end = Date.now() + Number(options.seconds) * 1000;
    while (Date.now() < end) {
      await page.touchscreen.tap(195, 250);
      await sleep(300);
    }
    const [s, w] = await page.evaluate(() => [Module.digdeepState(), Module.digdeepFlushCosts(false)]);
    console.log(`autosave ${on ? "on " : "off"}: ${s.timed} frames, step ${s.stepMs} ms, draw ${s.drawMs} ms, ` +
      `longest frame ${s.worstFrameMs} ms; ${s.autosaves} autosaves, save ${s.autosaveMs} ms each (worst ` +
      `${s.worstAutosaveMs}), ${w.writes} store writes, ${w.meanMs.toFixed(3)} ms each (worst ${w.worstMs.toFixed(3)})`);
  }
}
await context.close();
await site.stop();
rmSync(profile, { recursive: true, force: true });
