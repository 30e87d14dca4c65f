#include "progress/FastForward.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "progress/FastForwardWorld.h"

namespace {
// The settled stretch is two windows of this length, and at least this much is simulated first. The
// crew's rates are timed over whole cycles, so a few minutes of a settled mine give them.
constexpr long long kSettleWindowSeconds = 150;
constexpr long long kLeastSimulatedSeconds = 300;
}  // namespace

int FastForward::FramesUntil(float duration, float dt) {
    // Written so that a NaN also gives 1. No wait is shorter than a frame.
    if (!(duration > 0) || !(dt > 0)) return 1;
    float elapsed = 0;
    int frames = 0;
    // Adds up frame by frame as a running timer would, so float rounding can give a frame more or
    // less than a division. A duration of 1.1 at 0.25 takes 5 frames. The bound ends the loop when
    // dt is too small to change the sum.
    while (elapsed < duration && frames < (1 << 24)) {
        elapsed += dt;
        ++frames;
    }
    return frames;
}

FastForward::Result FastForward::Run(const MineModel& model, const Mine& start, double seconds, Tail tail) {
    Result result;
    const long long frames = seconds > 0 ? static_cast<long long>(std::llround(seconds / model.dt)) : 0;
    FastForwardWorld sim(model, start);
    sim.CountStartLying();
    const auto window = static_cast<long long>(std::llround(kSettleWindowSeconds / model.dt));
    const auto least = static_cast<long long>(std::llround(kLeastSimulatedSeconds / model.dt));
    struct Mark {
        std::int64_t income, cells, hits, paid, buffered;
        int floorCellsGone;
        std::int32_t floors;
    };
    auto mark = [&] {
        return Mark{sim.income(),   sim.cellsBroken(),      sim.hits(),       sim.paid(),
                    sim.buffered(), sim.cellsGoneOnFloor(), sim.floorsTaken()};
    };
    std::vector<Mark> marks{mark()};  // at every window's end
    sim.MarkWindow(0);
    while (sim.frame() < frames) {
        sim.Step();
        if (sim.frame() % window != 0) continue;
        marks.push_back(mark());
        sim.MarkWindow(marks.size() - 1);
        if (tail == Tail::Stepped || sim.frame() < least || marks.size() < 3 || frames - sim.frame() < window)
            continue;
        const Mark& before = marks[marks.size() - 3];
        const Mark& last = marks[marks.size() - 2];
        const Mark& now = marks.back();
        // Settled: over each of the last two stretches the pieces held in the mine moved by no more than a
        // hundredth of those paid.
        auto settled = [](const Mark& a, const Mark& b) {
            const std::int64_t moved = b.paid - a.paid;
            return std::llabs(b.buffered - a.buffered) <= std::max<std::int64_t>(10, moved / 100);
        };
        if (!settled(before, last) || !settled(last, now)) continue;
        const long long rest = frames - sim.frame();
        std::int64_t extraCells = 0;
        // The crew's rates over the settled stretch, in whole cycles: once settled, what is dug is paid.
        // Without them (a miner too slow to break two cells in it), the last window's counts.
        if (const auto rates = sim.RatesSince(marks.size() - 3, window)) {
            auto ahead = [&](double perFrame) {
                return static_cast<std::int64_t>(std::llround(perFrame * static_cast<double>(rest)));
            };
            result.income = now.income + ahead(rates->income);
            result.hits = now.hits + ahead(rates->hits);
            result.piecesPaid = now.paid + ahead(rates->pieces);
            extraCells = ahead(rates->cells);
        } else {
            const double scale = static_cast<double>(rest) / static_cast<double>(window);
            auto more = [&](std::int64_t a, std::int64_t b) {
                return static_cast<std::int64_t>(std::llround(static_cast<double>(b - a) * scale));
            };
            result.income = now.income + more(last.income, now.income);
            result.hits = now.hits + more(last.hits, now.hits);
            result.piecesPaid = now.paid + more(last.paid, now.paid);
            extraCells = more(last.cells, now.cells);
        }
        result.cellsBroken = now.cells + extraCells;
        const std::int64_t onFloor = now.floorCellsGone + extraCells;
        result.floorsTaken = now.floors + static_cast<std::int32_t>(onFloor / MineModel::kFloorCells);
        result.mine = sim.EndState();
        const auto gone = static_cast<int>(onFloor % MineModel::kFloorCells);
        for (int i = 0; i < MineModel::kFloorCells; ++i) result.mine.floorLeft[i] = i >= gone;
        result.extrapolated = true;
        result.frames = frames;
        result.seconds = static_cast<double>(frames) * model.dt;
        return result;
    }
    result.frames = sim.frame();
    result.seconds = static_cast<double>(sim.frame()) * model.dt;
    result.income = sim.income();
    result.hits = sim.hits();
    result.piecesPaid = sim.paid();
    result.cellsBroken = sim.cellsBroken();
    result.floorsTaken = sim.floorsTaken();
    result.mine = sim.EndState();
    return result;
}
