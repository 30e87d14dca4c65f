// Runs inside the game's module before it starts: the save store, its flushes, and the page's hooks into
// the game (export, import, state for the tests).
Module["canvas"] = document.getElementById("canvas");

// The save folder is IndexedDB through emscripten's file system. It is read in before main runs, so the
// progress keeper finds the save where the desktop game keeps it.
var digdeepDataFolder = "/persistent";
var digdeepSavePath = digdeepDataFolder + "/SaveData/GameSave.comp3";
// The paths the store holds, as far as this page knows (read in at the start, then as written).
var digdeepStoredPaths = {};
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  FS.mkdir(digdeepDataFolder);
  FS.mount(IDBFS, {}, digdeepDataFolder);
  addRunDependency("digdeep-store");
  FS.syncfs(true, function (error) {
    if (error) console.error("digdeep: the saved game could not be read from the browser's store", error);
    else digdeepStoredPaths = digdeepLocalEntries();
    removeRunDependency("digdeep-store");
  });
});

// Every file and folder under the data folder: path -> true.
function digdeepLocalEntries() {
  var entries = {};
  IDBFS.getLocalSet(FS.lookupPath(digdeepDataFolder).node.mount, function (error, local) {
    if (error) throw error;
    Object.keys(local.entries).forEach(function (path) { entries[path] = true; });
  });
  return entries;
}

// Hands the files to IndexedDB after every save (the file layer asks). The write is begun in the same
// task, in a microtask once the game's call returns (so the save and its time file go in one write), in the
// layout emscripten's IDBFS reads back at the next start: one entry per path, its time, mode and, for a
// file, its bytes. A save made in the page's last event (pagehide, hidden) so reaches the store, where
// emscripten's own sync would first wait for a read of the store that a page being closed never sees.
// IndexedDB keeps the writes in order; every file is written whole each time.
var digdeepFlush = { queued: false, running: 0, waiting: [], done: 0, costs: 0, costMs: 0, worstMs: 0 };
function digdeepFlushDone(error) {
  digdeepFlush.running--;
  if (error) console.error("digdeep: the save could not be stored in the browser", error);
  else digdeepFlush.done++;
  if (digdeepFlush.running === 0) digdeepFlush.waiting.splice(0).forEach(function (resolve) { resolve(!error); });
}
function digdeepWriteStore() {
  var db = IDBFS.dbs[digdeepDataFolder];
  if (!db) {  // the store could not be opened at the start: emscripten's sync opens it again
    FS.syncfs(false, digdeepFlushDone);
    return;
  }
  var finished = false, previous = digdeepStoredPaths;
  function finish(error) {
    if (finished) return;
    finished = true;
    // Unsure what reached the store: the paths it may still hold are deleted by a later write.
    if (error) Object.keys(previous).forEach(function (path) { digdeepStoredPaths[path] = true; });
    digdeepFlushDone(error);
  }
  try {
    var local = digdeepLocalEntries();
    var transaction = db.transaction([IDBFS.DB_STORE_NAME], "readwrite");
    var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
    Object.keys(local).sort().forEach(function (path) {
      var stat = FS.stat(path);
      if (FS.isFile(stat.mode)) {
        store.put({ timestamp: stat.mtime, mode: stat.mode, contents: FS.readFile(path) }, path);
      } else if (FS.isDir(stat.mode) && !digdeepStoredPaths[path]) {
        store.put({ timestamp: stat.mtime, mode: stat.mode }, path);
      }
    });
    Object.keys(digdeepStoredPaths).sort().reverse().forEach(function (path) {
      if (!local[path]) store.delete(path);
    });
    digdeepStoredPaths = local;
    transaction.oncomplete = function () { finish(null); };
    transaction.onerror = function (event) { event.preventDefault(); finish(transaction.error || "error"); };
    transaction.onabort = function () { finish(transaction.error || "aborted"); };
    if (transaction.commit) transaction.commit();  // nothing more comes: on its way now
  } catch (error) {
    finish(error);
  }
}
Module["digdeepFlushStorage"] = function () {
  if (digdeepFlush.queued) return;
  digdeepFlush.queued = true;
  digdeepFlush.running++;
  queueMicrotask(function () {
    digdeepFlush.queued = false;
    var start = performance.now();
    digdeepWriteStore();
    var ms = performance.now() - start;  // what the write costs the page's thread
    digdeepFlush.costs++;
    digdeepFlush.costMs += ms;
    digdeepFlush.worstMs = Math.max(digdeepFlush.worstMs, ms);
  });
};
// The writes begun and their cost on the page's thread (ms), since the last reset.
Module["digdeepFlushCosts"] = function (reset) {
  var f = digdeepFlush, costs = { writes: f.costs, meanMs: f.costs ? f.costMs / f.costs : 0, worstMs: f.worstMs };
  if (reset) f.costs = f.costMs = f.worstMs = 0;
  return costs;
};
// Resolves when no flush is running any more.
Module["digdeepStored"] = function () {
  return new Promise(function (resolve) {
    if (digdeepFlush.running === 0) resolve(true);
    else digdeepFlush.waiting.push(resolve);
  });
};
Module["digdeepFlushCount"] = function () { return digdeepFlush.done; };

Module["digdeepState"] = function () {
  return JSON.parse(UTF8ToString(Module["_digdeep_state"]()));
};

// The save as it is now, written first (null when it could not be).
Module["digdeepExportBytes"] = function () {
  if (!Module["_digdeep_save_now"]()) return null;
  return FS.readFile(digdeepSavePath);
};

// Offers a save file to the game: "" when it was taken (the page then reloads into it), else the reason.
Module["digdeepImportBytes"] = function (bytes) {
  var pointer = Module["_malloc"](Math.max(1, bytes.length));
  HEAPU8.set(bytes, pointer);
  var answer = UTF8ToString(Module["_digdeep_import"](pointer, bytes.length));
  Module["_free"](pointer);
  return answer;
};
