#include "engine/Application.h"

#include <optional>
#include <utility>

#include "engine/ClassRegistry.h"

namespace engine {
namespace {
std::string g_dataPath = ".";
int g_targetFrameRate = -1;

struct GameDataPath {
    std::optional<std::string> path;
};

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}
}  // namespace

const std::string& Application::PersistentDataPath() {
    const std::optional<std::string>& own = ClassRegistry::Current().Slot<GameDataPath>().path;
    return own ? *own : g_dataPath;
}
void Application::SetPersistentDataPath(std::string path) {
    g_dataPath = WithoutTrailingSlash(std::move(path));
}
void Application::SetGameDataPath(std::string path) {
    ClassRegistry::Current().Slot<GameDataPath>().path = WithoutTrailingSlash(std::move(path));
}
int Application::TargetFrameRate() {
    return g_targetFrameRate;
}
void Application::SetTargetFrameRate(int fps) {
    g_targetFrameRate = fps;
}

}  // namespace engine
