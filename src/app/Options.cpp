/*
 * Turns the command line into an Options value, or into an exit code when the program should not
 * go on. CLI11 binds each option to a field of one local Options, so an absent option leaves the
 * struct's default in place. Rules between options are declared with needs and excludes and fail
 * inside parse; the rest is settled after it. An empty ParseResult::options means the message is
 * already printed and the caller has just to return exitCode.
 */
#include "app/Options.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <iostream>

ParseResult ParseOptions(int argc, char** argv) {
    CLI::App app{"Dig Deep - an idle mining game", "digdeep"};
    Options options;
    auto* headless =
        app.add_flag("--headless", options.headless, "Run without a window at a fixed 1/60 s step");
    app.add_option("--seconds", options.seconds,
                   "Simulated seconds to run (headless); 0 runs start-up and quit")
        ->check(CLI::Range(0.0, 1.0e7));
    app.add_option("--seed", options.seed, "Random seed");
    app.add_option("--data-dir", options.dataDir, "Folder for the save data (default: the per-user folder)");
    app.add_flag("--report", options.report,
                 "Print a summary at the end (headless), or in a window a line at each change of the upgrade "
                 "panel and the frame rate at the end");
    app.add_flag(
        "--check", options.check,
        "Check after every frame that each piece is in exactly one place and that the income matches "
        "the pieces paid (headless)");
    auto* bot = app.add_option("--bot", options.botStrategy,
                               "A player that taps every few seconds and buys the cheapest upgrade it can "
                               "afford (headless); with hire-merge it buys only hires and merges")
                    ->expected(0, 1)
                    ->default_str("cheapest")
                    ->check(CLI::IsMember({"cheapest", "hire-merge"}))
                    ->needs(headless);
    app.add_option("--timeline", options.timeline,
                   "Write one CSV row per simulated minute (money, income, depth, floors, miners, levels, "
                   "loose pieces, stack, slow stage) to this file (headless)")
        ->needs(headless);
    auto* screenshot = app.add_option("--screenshot", options.screenshot,
                                      "Run --frames fixed 1/60 s steps in a window and write the last frame "
                                      "to this PNG file");
    app.add_option("--frames", options.frames, "Frames to run before the screenshot (default 120)")
        ->check(CLI::Range(1, 1000000))
        ->needs(screenshot);
    screenshot->excludes("--headless");
    app.add_flag("--verbose", options.verbose,
                 "Print the whole log on the terminal, not only its warnings and errors (the log file in the "
                 "data folder has it all)");
    // CallForHelp derives from ParseError, so it must be caught first; otherwise --help would
    // print as an error and end with 2 instead of 0.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return {std::nullopt, app.exit(e)};
    } catch (const CLI::ParseError& e) {
        std::cerr << "digdeep: " << e.what() << "\n\n" << app.help();
        return {std::nullopt, 2};
    }
    // Counted rather than read from the strategy, which holds "cheapest" even when --bot is
    // absent.
    options.bot = bot->count() > 0;
    // --bot may stand without a value, which can leave the string empty.
    if (options.botStrategy.empty()) options.botStrategy = "cheapest";
    // NaN compares false with both ends of a range, so the bounds on --seconds alone do not keep
    // it out.
    if (!std::isfinite(options.seconds)) {
        std::cerr << "digdeep: --seconds must be a number of seconds\n\n" << app.help();
        return {std::nullopt, 2};
    }
    return {options, 0};
}
