#include "app/HeadlessRunner.h"

#include <chrono>
#include <cmath>
#include <optional>
#include <sstream>

#include "core/Utilities.h"
#include "economy/LevelBalanceManager.h"
#include "economy/MoneyHandler.h"
#include "engine/Scene.h"
#include "mine/LevelSettings.h"
#include "mine/MineCellsHandler.h"
#include "mine/MineResourcesHandler.h"
#include "miners/MinersController.h"
#include "scene/GameScene.h"
#include "transport/Conveyor.h"
#include "transport/Minecart.h"
#include "transport/PieceAudit.h"

namespace {
constexpr float kFixedStep = 1.0f / 60.0f;
}

HeadlessReport RunHeadless(const Options& options) {
    const auto wallStart = std::chrono::steady_clock::now();
    HeadlessReport report;
    {
        engine::Scene scene(options.seed);
        GameSceneObjects objects = BuildGameScene(scene);
        const auto frames = static_cast<long long>(std::llround(options.seconds * 60.0));
        std::optional<PieceAudit> audit;
        if (options.check) audit.emplace(scene);
        for (long long i = 0; i < frames; ++i) {
            scene.Step(kFixedStep);
            if (audit && !audit->Check()) break;
        }
        scene.SendApplicationQuit();
        if (audit) {
            report.checked = true;
            report.checkFailure = audit->failure();
        }

        const LevelData& record = *objects.progress->currentLevelData;
        report.frames = scene.time().frameCount();
        report.simulatedSeconds = static_cast<double>(report.frames) * kFixedStep;
        report.money = objects.wallet->currentMoney;
        report.depth = record.currentY;
        // The depth starts at the fresh value and drops one layer per floor taken.
        report.floorsTaken = static_cast<int>(
            std::lround((LevelSettings::startCellsY - record.currentY) / Utilities::HexOffsetY()));
        report.cellsWaiting = static_cast<long long>(objects.mine.cells->cells.size());
        report.loosePieces = static_cast<long long>(objects.mine.resources->resources.size());
        report.mergeLevel = record.mergeLevel;
        report.incomeLevel = record.incomeLevel;
        report.addMinerLevel = record.addMinerLevel;
        report.trolleyLevel = record.trolleyLevel;
        report.conveyorLevel = record.conveyorLevel;
        report.minersCount = record.minersCount;
        report.saved = objects.progress->LastSaveSucceeded();
        for (const MinerData& miner : objects.roster->GetMinersToSave())
            report.minerLevels.push_back(miner.level);
        report.cellsBroken = objects.roster->cellsBroken;
        report.hits = objects.roster->hits;
        report.piecesThrown = objects.mine.resources->thrownCount;
        report.piecesCollected = objects.transport.minecart->collectedCount;
        report.piecesStacked = objects.conveyor->stackedCount;
        report.piecesPaid = objects.conveyor->paidCount;
        report.income = objects.conveyor->paidIncome;
    }
    report.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return report;
}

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
    if (checked) out << "check: " << (checkFailure.empty() ? "passed" : checkFailure) << "\n";
    return out.str();
}
