#include "engine/platform/StorageFlush.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine::files {

void FlushStorage() {
#ifdef __EMSCRIPTEN__
    // The page's script owns the store (it mounted it before the game started); without it, nothing.
    EM_ASM({
        if (Module["digdeepFlushStorage"]) Module["digdeepFlushStorage"]();
    });
#endif
}

}  // namespace engine::files
