#pragma once

namespace engine::files {

// Hands the files written so far to the platform's persistent store. On the desktop the file system already
// is that store (the writes were flushed to disk): nothing to do. In a browser the files live in memory over
// IndexedDB, and only a flush copies them there; the page asks for it (one at a time, queued).
void FlushStorage();

}  // namespace engine::files
