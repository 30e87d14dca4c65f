/*
 * Plays the game without a window, in fixed steps, and gathers what happened into a report that
 * can be printed as text. A run opens its timeline, enters a session, takes any offline grant,
 * notes the starting money, and then repeats bot, step, watch and audit for each frame. Leaving
 * the loop early on a signal or a failed audit still leads through the normal quit. The order at
 * the end matters: the state is hashed, the session quits and saves, and then the report reads the
 * session's objects and record while they are still alive.
 */
#include "app/HeadlessRunner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>

#include "app/Bot.h"
#include "app/HeadlessWatch.h"
#include "app/QuitSignals.h"
#include "app/ResidentMemory.h"
#include "app/ThreadCpuClock.h"
#include "app/Timeline.h"
#include "app/UpgradeKinds.h"
#include "economy/MoneyHandler.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "mine/CameraController.h"
#include "mine/MineCellsHandler.h"
#include "mine/MineResourcesHandler.h"
#include "miners/MinersController.h"
#include "progress/LevelBalanceManager.h"
#include "scene/GameScene.h"
#include "scene/Session.h"
#include "scene/StateHash.h"
#include "transport/Conveyor.h"
#include "transport/Minecart.h"
#include "transport/PieceAudit.h"

namespace {
// The bot's tap spacing, the session's step and the reported simulated time all use this value.
// The frame count in RunHeadless uses a literal 60 a second, so the two must change together.
constexpr float kFixedStep = 1.0f / 60.0f;
// 60 frames a second for 60 seconds. The report uses it to give a frame as a minute of play.
constexpr long long kFramesPerMinute = 3600;

// What the game is at quit, after the quit's save.
void ReadGameAtQuit(const Session& session, long long withheldAtStart, HeadlessReport& report) {
    const GameSceneObjects& objects = session.objects();
    const LevelData& record = session.record();
    report.frames = session.scene().time().frameCount();
    // Worked out from the scene's own frame counter, not the length asked for, so a run that
    // stopped early reports what it played: 900 frames give about 15 seconds.
    report.simulatedSeconds = static_cast<double>(report.frames) * kFixedStep;
    report.money = objects.wallet->currentMoney;
    report.depth = record.currentY;
    report.floorsTaken = FloorsTaken(record);
    report.cellsWaiting = static_cast<long long>(objects.mine.cells->WaitingCount());
    report.loosePieces = static_cast<long long>(objects.mine.resources->resources.size());
    report.mergeLevel = record.mergeLevel;
    report.incomeLevel = record.incomeLevel;
    report.addMinerLevel = record.addMinerLevel;
    report.trolleyLevel = record.trolleyLevel;
    report.conveyorLevel = record.conveyorLevel;
    report.minersCount = objects.roster->CrewSize();
    report.saved = session.lastSaveSucceeded();
    // Levels are appended, so the report must arrive here with an empty list.
    for (const MinerData& miner : objects.roster->GetMinersToSave())
        report.minerLevels.push_back(miner.level);
    report.cellsBroken = objects.roster->cellsBroken;
    report.hits = objects.roster->hits;
    report.piecesThrown = objects.mine.resources->thrownCount;
    report.piecesCollected = objects.transport.minecart->collectedCount;
    report.piecesStacked = objects.conveyor->stackedCount;
    report.piecesPaid = objects.conveyor->paidCount;
    report.income = objects.conveyor->paidIncome;
    // The wallet's counter may not start at zero, so the reading from before the first frame is
    // subtracted: 500 at quit against 200 at the start reports 300.
    report.incomeWithheld = objects.wallet->withheldAtCap - withheldAtStart;
    report.cameraHeight = CameraController::Instance().Y();
    report.floorCells = objects.mine.cells->RemainingCells();
    report.stack = static_cast<long long>(objects.conveyor->droppedResources.size());
    // The quit's save has just collected them into the record.
    report.savedLoose = static_cast<long long>(record.dropedResources.size());
    report.savedStack = static_cast<long long>(record.stackResources.size());
}

// What the bot did.
void ReadBot(const Bot& bot, HeadlessReport& report) {
    report.botPlayed = true;
    report.botTaps = bot.taps();
    report.botPurchases = bot.purchases();
    report.botPaid = bot.paid();
}
}  // namespace

HeadlessReport RunHeadless(const Options& options, SessionSetup setup) {
    const auto wallStart = std::chrono::steady_clock::now();
    HeadlessReport report;
    // Installed before the session is built, so a signal that comes during the setup is there to
    // be found by the loop's first check.
    QuitSignals::Install();
    std::optional<Timeline> timeline;
    if (!options.timeline.empty()) {
        timeline.emplace();
        // Before the game starts: a bad path costs no run and leaves the save as it was.
        if (!timeline->Open(options.timeline, report.timelineError)) return report;
    }
    // Stays unset on the early return above, which tells a run that never began from one that
    // ended early.
    report.ran = true;
    // Lives outside the block because the watch that measures it is destroyed with the session.
    // Negative stands for no measurement.
    double mostResident = -1;
    {
        setup.seed = options.seed;
        Session session(setup);
        // Held until the end of the block. Being declared after the session, it is released before
        // the session is destroyed, and after the bot, the watch and the audit are gone.
        const auto entered = session.Enter();  // the bot and the report read this game
        report.away = session.away();
        report.grant = session.grant();
        // No one here to press the panel's button: a grant is taken before the first frame.
        if (report.grant) {
            session.awayGate().Show(*report.grant);
            session.awayGate().Take();
        }
        // Both starting values are read after the grant is taken, so whatever the grant changed in
        // them belongs to the start and not to the run.
        report.moneyAtStart = session.objects().wallet->currentMoney;
        const long long withheldAtStart = session.objects().wallet->withheldAtCap;
        // The watch gets a plain pointer, null when no timeline was asked for. The timeline is
        // declared outside this block and so outlives it.
        HeadlessWatch watch(session, options.report, timeline ? &*timeline : nullptr);
        std::optional<Bot> bot;
        if (options.bot) {
            Bot::Strategy strategy = Bot::Strategy::Cheapest;
            Bot::StrategyNamed(options.botStrategy, strategy);  // the command line allowed only known names
            // The bot looks up the panel's buttons once, when it is built, so this has to come
            // after the session is entered.
            bot.emplace(session.scene(), kFixedStep, strategy);
        }
        std::optional<PieceAudit> audit;
        if (options.check) audit.emplace(session.scene());

        // Rounded to the nearest frame: 0.5 seconds give 30 frames, and 0.008 seconds give 0.48,
        // so none.
        const auto frames = static_cast<long long>(std::llround(options.seconds * 60.0));
        for (long long i = 0; i < frames; ++i) {
            // Checked between frames, so a step is never cut short. The break leads to the same
            // quit, save and report as a full run.
            if (const int signal = QuitSignals::Received(); signal != 0) {
                report.stoppedBy = QuitSignals::Name(signal);
                engine::Log::Info("Quitting on " + report.stoppedBy + ": the game is saved as at any quit.");
                break;
            }
            if (bot) {
                // The bot keeps a running total, so the difference is what this one frame's
                // purchase cost, and zero if nothing was bought. The audit hears of it before the
                // step, and so before its check of this frame.
                const long long paidBefore = bot->paid();
                bot->BeforeFrame();
                if (audit) audit->Spent(bot->paid() - paidBefore);
            }
            // The step's own CPU time: a scheduler tick on a loaded machine is no slow frame. Read only for
            // the report: the thread's clock is a system call, a few percent of an unwatched run.
            const auto stepStart = options.report ? ThreadCpuClock::now() : ThreadCpuClock::time_point{};
            session.Frame(session.input(), kFixedStep);
            watch.AfterFrame(options.report ? ThreadCpuClock::now() - stepStart : ThreadCpuClock::duration{},
                             report);
            // Comes after the watch, so the failing frame is still counted in the costs. The game
            // is saved and reported even then, with the reason in checkFailure.
            if (audit && !audit->Check()) break;
        }
        report.stateHash =
            StateHash::Of(session.scene(), session.objects());  // before the quit's save gathers the pieces
        // Must come before ReadGameAtQuit, which takes the saved piece counts and the success of
        // the save from what this leaves behind.
        session.Quit();
        watch.End(report);
        mostResident = watch.mostResident();
        if (audit) {
            report.checked = true;
            report.checkFailure = audit->failure();
        }
        if (bot) ReadBot(*bot, report);
        ReadGameAtQuit(session, withheldAtStart, report);
    }
    // Written after the session is gone. A failure here goes into the same field as a failed open,
    // but with `ran` already true.
    if (timeline) timeline->Write(report.timelineError);
    // The system's peak and the samples are counted apart and can disagree by a little: the peak is the
    // most of them all, never lower than a sample it sits beside.
    report.residentPeak = std::max({ResidentMemory::PeakMiB(), ResidentMemory::NowMiB(), mostResident});
    report.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return report;
}

// Optional parts are left out when they have nothing to say, so a reader of this text should look
// lines up by their label and not by position.
std::string HeadlessReport::ToText() const {
    std::ostringstream out;
    out << "frames: " << frames << "\n"
        << "simulated seconds: " << simulatedSeconds << "\n"
        << "wall seconds: " << wallSeconds << "\n"
        << "money: " << money << "\n"
        << "depth: " << depth << "\n"
        << "floors taken: " << floorsTaken << "\n"
        << "cells waiting: " << cellsWaiting << "\n"
        << "loose pieces: " << loosePieces << "\n"
        << "levels: hire " << addMinerLevel << ", minecart " << trolleyLevel << ", conveyor " << conveyorLevel
        << ", merge " << mergeLevel << ", income " << incomeLevel << "\n"
        << "miners: " << minersCount << "\n";
    out << "miner levels:";
    for (std::size_t i = 0; i < minerLevels.size(); ++i) out << (i == 0 ? " " : ", ") << minerLevels[i];
    out << "\n"
        << "cells broken: " << cellsBroken << "\n"
        << "hits: " << hits << "\n"
        << "pieces: thrown " << piecesThrown << ", collected " << piecesCollected << ", stacked "
        << piecesStacked << ", paid " << piecesPaid << "\n"
        << "income: " << income << "\n";
    if (incomeWithheld > 0) out << "income withheld at the cap: " << incomeWithheld << "\n";
    if (away) {
        out << "away: " << std::llround(away->away) << " s, ";
        // A time away that earns a grant gets one unless the settings turn offline progress off.
        if (away->granted > 0 && !grant) {
            out << "nothing granted (offline progress is off)";
        } else {
            // Also reached when nothing was earned, which then reads "granted 0 s".
            out << "granted " << std::llround(away->granted) << " s";
        }
        if (away->capped) out << " (capped)";
        if (!away->moveRecord) out << " (the clock was set back)";
        out << "\n";
    }
    if (grant) {
        out << "grant: money " << grant->moneyEarned << ", floors " << grant->floorsDug << ", cells broken "
            << grant->run.cellsBroken << ", pieces paid " << grant->run.piecesPaid << ", loose " <<
            [&] {
                // Each loose cell holds several counts, and the line gives their sum over all
                // cells: {2, 1} and {3} print 6.
                long long n = 0;
                for (const auto& cell : grant->run.mine.loose)
                    for (const auto k : cell) n += k;
                return n;
            }()
            << ", stack " << grant->run.mine.stack.size() << "\n";
    }
    out << "money at start: " << moneyAtStart << "\n"
        << "camera height: " << cameraHeight << "\n"
        << "floor cells: " << floorCells << "\n"
        << "stack: " << stack << "\n"
        << "saved pieces: loose " << savedLoose << ", stack " << savedStack << "\n";
    char minute[32];
    // The names are matched by index, so kUpgradeKindNames needs an entry for each slot of
    // purchaseMinutes, in the same order.
    for (std::size_t kind = 0; kind < purchaseMinutes.size(); ++kind) {
        out << kUpgradeKindNames[kind] << " bought at minutes:";
        if (purchaseMinutes[kind].empty()) out << " none";
        for (std::size_t i = 0; i < purchaseMinutes[kind].size(); ++i) {
            std::snprintf(minute, sizeof minute, "%.2f", purchaseMinutes[kind][i]);
            out << (i == 0 ? " " : ", ") << minute;
        }
        out << "\n";
    }
    if (botPlayed)
        out << "bot: taps " << botTaps << ", purchases " << botPurchases << ", paid " << botPaid << "\n";
    if (checked) out << "check: " << (checkFailure.empty() ? "passed" : checkFailure) << "\n";
    if (!stoppedBy.empty()) out << "stopped by: " << stoppedBy << "\n";
    char line[256];
    // Padded to 16 hex digits, so leading zeros stay and hashes of two runs compare as plain text.
    std::snprintf(line, sizeof line, "state hash: 0x%016llx\n", static_cast<unsigned long long>(stateHash));
    out << line;
    std::snprintf(line, sizeof line, "frame cost (us): mean %.1f, 99th percentile %.1f, worst %.1f\n",
                  frameMeanMicros, frameP99Micros, frameWorstMicros);
    out << line;
    // Zero means no worst frame was recorded. Otherwise frame 5400 is shown as minute 1.50.
    if (worstFrame > 0) {
        std::snprintf(
            line, sizeof line,
            "worst frame: %lld (minute %.2f), physics step: %d simulated, %d moving, %d colliders\n",
            worstFrame, static_cast<double>(worstFrame) / kFramesPerMinute, worstSimulated, worstMoving,
            worstColliders);
        out << line;
    }
    if (residentLastMinute >= 0 || residentPeak >= 0) {
        out << "resident memory (MiB):";
        const char* separator = " ";
        // A negative value is a missing sample and prints nothing. The separator turns into a
        // comma only after something was printed, so with minute 1 missing the list still starts
        // cleanly at the next sample.
        const auto sample = [&](const char* name, double mib) {
            if (mib < 0) return;
            std::snprintf(line, sizeof line, "%s%s %.1f", separator, name, mib);
            out << line;
            separator = ", ";
        };
        sample("minute 1", residentMinuteOne);
        sample("minute 10", residentMinuteTen);
        // Minutes 1 and 10 have entries of their own above, so a run ending on either would
        // otherwise show the same minute twice.
        if (lastMinute != 1 && lastMinute != 10) {
            const std::string name = "minute " + std::to_string(lastMinute);
            sample(name.c_str(), residentLastMinute);
        }
        sample("peak", residentPeak);
        out << "\n";
    }
    return out.str();
}
