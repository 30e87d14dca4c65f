#include <cstdio>
#include <filesystem>

#include "app/HeadlessRunner.h"
#include "app/Options.h"
#include "app/WindowRunner.h"
#include "economy/SaveTimeFile.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/platform/Files.h"
#include "progress/OfflineProgress.h"
#include "render/DataFolder.h"

namespace {
constexpr const char* kLogFileName = "digdeep.log";
constexpr const char* kPreviousLogFileName = "digdeep.old.log";
}  // namespace

int main(int argc, char** argv) {
    // A write past `ulimit -f` must fail as on a full disk (the old save kept, play going on), not end
    // the game mid-save.
    engine::files::FailWritesPastTheFileSizeLimit();
    ParseResult parsed = ParseOptions(argc, argv);
    if (!parsed.options) return parsed.exitCode;
    Options options = *parsed.options;

    std::string dataDir = options.dataDir.empty() ? render::UserDataFolder() : options.dataDir;
    if (dataDir.empty()) {
        std::fprintf(stderr, "No folder for the save data: pass --data-dir DIR.\n");
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        std::fprintf(stderr, "Cannot use %s for the save data: %s\n", dataDir.c_str(), ec.message().c_str());
        return 1;
    }
    engine::Application::SetPersistentDataPath(dataDir);
    // The terminal shows what a player must know; the file in the data folder keeps the whole log.
    engine::Log::SetPrintLevel(options.verbose ? engine::LogLevel::Info : engine::LogLevel::Warning);
    std::string logError;
    const bool logOpen =
        engine::Log::OpenFile(dataDir + "/" + kLogFileName, dataDir + "/" + kPreviousLogFileName, logError);
    if (!logError.empty()) engine::Log::Warning(std::string(logOpen ? "" : "No log file: ") + logError);

    if (!options.screenshot.empty()) return RunScreenshot(options);
    // Saves record their time beside the save. A window returns after the time since the last save; the
    // headless game only when told how long it was away, so that its runs stay the same.
    SessionSetup setup;
    setup.recordSaveTimes = true;
    if (!options.headless) {
        setup.claimTimeSinceLastSave = true;
    } else if (options.away) {
        const double now = SaveTimeFile::Now();
        setup.claim = OfflineProgress::Claim{now - *options.away, now};
    }
    if (!options.headless) return RunWindowed(options, setup);
    HeadlessReport report = RunHeadless(options, setup);
    if (!report.ran) {
        std::fprintf(stderr, "digdeep: cannot write the timeline %s: %s\n", options.timeline.c_str(),
                     report.timelineError.c_str());
        return 1;
    }
    if (options.report) std::fputs(report.ToText().c_str(), stdout);
    if (!report.timelineError.empty()) {
        std::fprintf(stderr, "digdeep: the timeline %s could not be written: %s\n", options.timeline.c_str(),
                     report.timelineError.c_str());
        return 1;
    }
    if (!report.checkFailure.empty()) {
        std::fprintf(stderr, "The pieces' road check failed: %s\n", report.checkFailure.c_str());
        return 1;
    }
    if (!report.saved) {
        std::fprintf(stderr, "The game could not be saved (see the log above).\n");
        return 1;
    }
    return 0;
}
