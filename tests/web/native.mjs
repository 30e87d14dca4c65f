// The native game run beside the page, and the lines of its --report.
import { spawnSync } from "node:child_process";

// A native program run; its stdout, or an error with its stderr.
export function runNative(args) {
  const result = spawnSync(args[0], args.slice(1), { encoding: "utf8", maxBuffer: 64 << 20 });
  if (result.status !== 0) throw new Error(`${args.join(" ")} exited ${result.status}: ${result.stderr.trim()}`);
  return result.stdout;
}
export function reportValue(report, label) {
  const line = report.split("\n").find((l) => l.startsWith(label + ":"));
  return line === undefined ? undefined : line.slice(label.length + 1).trim();
}
export function reportLevels(report) {
  const levels = {};
  for (const part of reportValue(report, "levels").split(",")) {
    const [kind, level] = part.trim().split(" ");
    levels[kind] = Number(level);
  }
  return levels;
}
export const sameLevels = (a, b) => Object.keys(b).every((kind) => a[kind] === b[kind]);
