// The game's page as the checks drive it: its state, the store under it, touches at page or game points, and
// the page hidden and shown as a phone's browser does.
export function gamePage(page, origin, cdp) {
  const state = () => page.evaluate(() => Module.digdeepState());
  async function openGame() {
    await page.goto(origin + "/");
    await page.waitForFunction(() => window.digdeepFirstFrameMs !== undefined, null, { timeout: 30000 });
    return state();
  }
  // The store seen from a page of the same origin without the game (so nothing saves meanwhile).
  async function withStore(action, argument) {
    await page.goto(origin + "/manifest.webmanifest");
    return page.evaluate(
      ([source, arg]) => new Promise((resolve, reject) => {
        const open = indexedDB.open("/persistent");
        open.onerror = () => reject(open.error);
        open.onupgradeneeded = () => open.result.createObjectStore("FILE_DATA");
        open.onsuccess = () => {
          const db = open.result;
          Promise.resolve(new Function("db", "arg", source)(db, arg)).then((value) => { db.close(); resolve(value); }, reject);
        };
      }),
      [action, argument]);
  }
  // The stored files under SaveData: path -> bytes (as arrays), read from IndexedDB while the game runs.
  function storedFiles() {
    return page.evaluate(() => new Promise((resolve, reject) => {
      const open = indexedDB.open("/persistent");
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const db = open.result, files = {};
        const cursor = db.transaction("FILE_DATA").objectStore("FILE_DATA").openCursor();
        cursor.onsuccess = (event) => {
          const c = event.target.result;
          if (!c) { db.close(); resolve(files); return; }
          if (c.value.contents) files[c.key] = { bytes: Array.from(c.value.contents), time: +c.value.timestamp };
          c.continue();
        };
      };
    }));
  }
  async function tapAt(x, y) {
    await page.touchscreen.tap(x, y);
  }
  // Screen pixels of the game (bottom-left origin) to CSS pixels of the page.
  async function cssPoint(s, x, y) {
    const box = await page.locator("#canvas").boundingBox();
    return { x: box.x + (x / s.width) * box.width, y: box.y + box.height - (y / s.height) * box.height };
  }
  async function touch(type, points) {
    await cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points.map(([x, y], id) => ({ x, y, id })) });
  }
  // The page as a hidden tab shows it: the game pauses and saves, as a phone's browser hides a page it unloads.
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
  return { page, state, openGame, withStore, storedFiles, tapAt, cssPoint, touch, setHidden };
}
