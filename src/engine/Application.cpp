/*
 * Keeps the data folder for the whole process and, optionally, for one game, along with each
 * game's frame rate. The per-game values sit in slots of the current ClassRegistry, so each call
 * acts on whichever game is current.
 */
#include "engine/Application.h"

#include <optional>
#include <utility>

#include "engine/ClassRegistry.h"

namespace engine {
namespace {
std::string g_dataPath = ".";

// The current game's own: its folder when it has one, the frame rate it asks for.
struct GameDataPath {
    std::optional<std::string> path;
};
struct GameFrameRate {
    int fps = -1;
};

// "/data//" becomes "/data", while a lone "/" stays, as it names the root.
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}
}  // namespace

const std::string& Application::PersistentDataPath() {
    const std::optional<std::string>& own = ClassRegistry::Current().Slot<GameDataPath>().path;
    // This is a reference to the stored string, so a later set changes it.
    return own ? *own : g_dataPath;
}
void Application::SetPersistentDataPath(std::string path) {
    g_dataPath = WithoutTrailingSlash(std::move(path));
}
void Application::SetGameDataPath(std::string path) {
    ClassRegistry::Current().Slot<GameDataPath>().path = WithoutTrailingSlash(std::move(path));
}
int Application::TargetFrameRate() {
    return ClassRegistry::Current().Slot<GameFrameRate>().fps;
}
void Application::SetTargetFrameRate(int fps) {
    ClassRegistry::Current().Slot<GameFrameRate>().fps = fps;
}

}  // namespace engine
