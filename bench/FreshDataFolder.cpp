/*
 * Deletes and recreates the named temp folder before pointing the engine's persistent data path at
 * it.
 */
#include "FreshDataFolder.h"

#include "engine/platform/Application.h"

std::filesystem::path UseFreshDataFolder(const char* name) {
    const auto dir = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::Application::SetPersistentDataPath(dir.string());
    return dir;
}
