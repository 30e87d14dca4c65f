/*
 * Asks SDL for the user's writable folder, frees SDL's string and strips trailing slashes, sparing
 * a lone "/".
 */
#include "render/DataFolder.h"

#include <SDL.h>

namespace render {

std::string UserDataFolder() {
    char* path = SDL_GetPrefPath("DigDeep", "DigDeep");
    if (path == nullptr) return {};
    std::string result(path);
    SDL_free(path);
    while (result.size() > 1 && result.back() == '/') result.pop_back();
    return result;
}

}  // namespace render
