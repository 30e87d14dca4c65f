#pragma once

#include "app/Options.h"
#include "scene/Session.h"

// Exit code when no window can be opened (no display): the message suggests --headless.
inline constexpr int kExitNoDisplay = 3;

// Plays the game in a window until the player closes it; returns the exit code.
int RunWindowed(const Options& options, SessionSetup setup = {});

// Runs options.frames fixed 1/60 s steps from options.seed in a window, drawing each, and writes the last
// frame to options.screenshot; returns the exit code.
int RunScreenshot(const Options& options);
