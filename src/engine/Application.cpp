/*
 * Holds two settings shared by the whole process, a data path and a frame rate, and hands them
 * back as last set.
 */
#include "engine/Application.h"

#include <utility>

namespace engine {
namespace {
std::string g_dataPath = ".";
int g_targetFrameRate = -1;
}  // namespace

const std::string& Application::PersistentDataPath() {
    return g_dataPath;
}
// Trailing slashes are dropped, so "saves//" becomes "saves", while a lone "/" stays.
void Application::SetPersistentDataPath(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    g_dataPath = std::move(path);
}
int Application::TargetFrameRate() {
    return g_targetFrameRate;
}
void Application::SetTargetFrameRate(int fps) {
    g_targetFrameRate = fps;
}

}  // namespace engine
