// What the browser scripts share: the phone they emulate, and how a check is told and counted.

// Debian's Chromium headless as a 390 x 844 phone at device scale 3 with touch, drawing with SwiftShader.
export function phoneOptions(executablePath) {
  return {
    executablePath,
    headless: true,
    args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader"],
    viewport: { width: 390, height: 844 },
    deviceScaleFactor: 3,
    isMobile: true,
    hasTouch: true,
  };
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The first truthy value `test` gives, asked every 100 ms; throws after `ms`.
export async function until(what, test, ms = 15000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

// `check(name, body)` prints "ok - NAME" or "not ok - NAME: why" (body returns a reason, or throws);
// `finish()` prints the counts and exits with 1 after a failure.
export function checks() {
  let passed = 0, failed = 0;
  return {
    async check(name, body) {
      try {
        const why = await body();
        if (why) throw new Error(why);
        passed++;
        console.log(`ok - ${name}`);
      } catch (error) {
        failed++;
        console.log(`not ok - ${name}: ${error.message.split("\n")[0]}`);
      }
    },
    finish() {
      console.log(`${passed} passed, ${failed} failed`);
      process.exit(failed ? 1 : 0);
    },
  };
}
