#pragma once

#include <string>

namespace engine {

// Application facts the game reads: the persistent data folder (the process's, or the current game's own) and
// the target frame rate the current game asks for.
class Application {
  public:
    // The per-user writable folder, without a trailing "/". Set by the program at start (SDL's preferences
    // folder, or --data-dir) and by tests.
    // A game that plays from a folder of its own (a session's) reads that one instead.
    static const std::string& PersistentDataPath();
    static void SetPersistentDataPath(std::string path);
    // The folder of the current game only (kept in its scene's registry), over the process's.
    static void SetGameDataPath(std::string path);

    // Frames per second the current game asks for; -1 means the platform default.
    static int TargetFrameRate();
    static void SetTargetFrameRate(int fps);
};

}  // namespace engine
