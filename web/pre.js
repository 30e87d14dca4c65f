// Runs inside the game's module before it starts: the save store, its flushes, and the page's hooks into
// the game (export, import, state for the tests).
Module["canvas"] = document.getElementById("canvas");

// The save folder is IndexedDB through emscripten's file system. It is read in before main runs, so the
// progress keeper finds the save where the desktop game keeps it.
var digdeepDataFolder = "/persistent";
var digdeepSavePath = digdeepDataFolder + "/SaveData/GameSave.comp3";
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  FS.mkdir(digdeepDataFolder);
  FS.mount(IDBFS, {}, digdeepDataFolder);
  addRunDependency("digdeep-store");
  FS.syncfs(true, function (error) {
    if (error) console.error("digdeep: the saved game could not be read from the browser's store", error);
    removeRunDependency("digdeep-store");
  });
});

// Hands the files to IndexedDB after every save (the file layer asks). One flush at a time: a save made
// during a flush is flushed again after it.
var digdeepFlush = { running: false, again: false, waiting: [], done: 0 };
Module["digdeepFlushStorage"] = function () {
  if (digdeepFlush.running) {
    digdeepFlush.again = true;
    return;
  }
  digdeepFlush.running = true;
  FS.syncfs(false, function (error) {
    digdeepFlush.running = false;
    if (error) console.error("digdeep: the save could not be stored in the browser", error);
    if (digdeepFlush.again) {
      digdeepFlush.again = false;
      Module["digdeepFlushStorage"]();
      return;
    }
    digdeepFlush.done++;
    digdeepFlush.waiting.splice(0).forEach(function (resolve) { resolve(!error); });
  });
};
// Resolves when no flush is running any more.
Module["digdeepStored"] = function () {
  return new Promise(function (resolve) {
    if (!digdeepFlush.running) resolve(true);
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
