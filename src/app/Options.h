#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What the command line asked for.
struct Options {
    bool headless = false;
    double seconds = 60;
    std::uint64_t seed = 1;
    std::string dataDir;  // empty: the platform's per-user folder
    bool report = false;
    bool check = false;                    // audit the pieces' road after every frame (headless)
    bool bot = false;                      // a player taps and buys upgrades (headless)
    std::string botStrategy = "cheapest";  // which upgrades it buys: "cheapest" (any) or "hire-merge"
    std::string timeline;    // non-empty: a CSV row per simulated minute goes to this file (headless)
    std::string screenshot;  // non-empty: run `frames` fixed steps in a window and write the last as PNG
    int frames = 120;
    bool verbose = false;  // the whole log on the terminal, not only its warnings and errors
};

// Parses argv. On a bad command line prints the message and usage and returns the exit code to use.
struct ParseResult {
    std::optional<Options> options;
    int exitCode = 0;
};
ParseResult ParseOptions(int argc, char** argv);
