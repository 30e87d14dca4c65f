// The same game on both platforms: the WebAssembly build under Node against the native build, by the bot's
// report and by the state hash.
import { readFileSync } from "node:fs";
import path from "node:path";
import { reportValue, runNative } from "./native.mjs";

export async function sameGameChecks({ check, options, work }) {
  // The two builds' C libraries differ in the last bit of sinf, cosf and atan2f (glibc against emscripten's
  // musl) for a few arguments in a hundred. The game's own code and Bullet's steps turn and circle with
  // engine/math/PortableMath, the same bits on both (src/engine/physics/BulletLibm.h; before Bullet's went
  // there the first state that differed was a piece it spun, at frame 2831), so the report and the state
  // hash are the same over the bot's whole play.
  await check(`the game under Node gives the native --report (bot, ${options.reportSeconds} s)`, async () => {
    const args = ["--headless", "--bot", "--check", "--report", "--seconds", options.reportSeconds];
    const wasm = runNative(["node", options.nodeGame, ...args, "--data-dir", path.join(work, "node-run")]);
    const native = runNative([options.native, ...args, "--data-dir", path.join(work, "native-run")]);
    // Without the lines the machine's speed decides.
    const timing = /^(wall seconds|frame cost|worst frame|resident memory)/;
    const lines = (text) => text.split("\n").filter((l) => !timing.test(l));
    const [a, b] = [lines(wasm), lines(native)];
    for (let i = 0; i < Math.max(a.length, b.length); i++) {
      if (a[i] !== b[i]) return `first difference at line ${i + 1}: "${a[i]}" (WebAssembly) vs "${b[i]}" (native)`;
    }
    return null;
  });

  // The state hash after the bot's play, to the last bit of every float, as tests/data/state_hashes.txt gives
  // it for the native builds, on the lines that say it holds for this build too.
  const hashTable = readFileSync(new URL("../data/state_hashes.txt", import.meta.url), "utf8");
  for (const [seconds, expected] of hashTable.split("\n").filter((l) => /^\d/.test(l))
    .map((l) => l.trim().split(/\s+/)).filter((f) => f[2].split(",").includes("web"))) {
    await check(`the game under Node ends the bot's ${seconds} s in the native builds' state hash`, async () => {
      const args = ["--headless", "--bot", "--report", "--seconds", seconds];
      const report = runNative(["node", options.nodeGame, ...args, "--data-dir", path.join(work, `hash-${seconds}`)]);
      const hash = reportValue(report, "state hash");
      return hash === expected ? null : `state hash ${hash}, expected ${expected}`;
    });
  }
}
