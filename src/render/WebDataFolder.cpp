#include "render/DataFolder.h"

namespace render {

// The page mounts its persistent store itself and the web runner names it; a program run under Node is
// given --data-dir.
std::string UserDataFolder() {
    return {};
}

}  // namespace render
