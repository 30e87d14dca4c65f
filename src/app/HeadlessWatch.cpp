/*
 * Collects a headless run's measurements in three phases: the constructor sets the baselines and
 * starts listening for upgrades, AfterFrame takes in each step's cost, and End turns the totals
 * into report figures. Most frames only add a cost; one that ends a simulated minute also samples
 * memory and adds a timeline row, when these are wanted. Purchases arrive separately, through an
 * event that writes into a log shared with its listener.
 */
#include "app/HeadlessWatch.h"

#include <algorithm>
#include <cmath>

#include "app/ResidentMemory.h"
#include "app/UpgradeKinds.h"
#include "core/EventManager.h"
#include "core/Utilities.h"
#include "economy/MoneyHandler.h"
#include "engine/physics/PhysicsWorld.h"
#include "mine/LevelSettings.h"
#include "mine/MineResourcesHandler.h"
#include "miners/MinersController.h"
#include "progress/LevelBalanceManager.h"
#include "progress/StageWatch.h"
#include "scene/Session.h"
#include "transport/Conveyor.h"

namespace {
// Sixty seconds of 1/60 s steps: 60 * 60 = 3600.
constexpr long long kFramesPerMinute = 3600;

Timeline::Row RowOf(int minute, const GameSceneObjects& objects, long long incomePerMinute) {
    const LevelData& record = *objects.progress->currentLevelData;
    Timeline::Row row;
    row.minute = minute;
    row.money = objects.wallet->currentMoney;
    row.incomePerMinute = incomePerMinute;
    row.depth = record.currentY;
    row.floors = FloorsTaken(record);
    row.miners = objects.roster->CrewSize();
    row.levels = UpgradeLevels(record);
    row.loose = static_cast<long long>(objects.mine.resources->resources.size());
    row.stack = static_cast<long long>(objects.conveyor->droppedResources.size());
    row.slowest = StageWatch::Name(objects.panel.stageWatch->stage());
    return row;
}
}  // namespace

// Rounds because float depths rarely divide exactly: a quotient of 2.9999 must count as 3 layers,
// where a plain cast would give 2.
int FloorsTaken(const LevelData& record) {
    return static_cast<int>(
        std::lround((LevelSettings::startCellsY - record.currentY) / Utilities::HexOffsetY()));
}

HeadlessWatch::HeadlessWatch(Session& session, bool sampleMemory, Timeline* timeline)
    : session_(session),
      sampleMemory_(sampleMemory),
      timeline_(timeline),
      purchases_(std::make_shared<PurchaseMinutes>()) {
    const auto entered = session.Enter();
    purchases_->clock = &session.scene().time();
    // The bounds check drops a kind outside the five lists; a negative one becomes a huge size_t
    // and is dropped too. A purchase at 90 simulated seconds is noted as minute 1.5.
    purchaseLog_ = EventManager::OnLevelUpgrade.Subscribe([purchases = purchases_](UpgradeButtonType type) {
        const auto kind = static_cast<std::size_t>(type);
        if (purchases->clock == nullptr || kind >= purchases->minutes.size()) return;
        purchases->minutes[kind].push_back(purchases->clock->time() / 60.0);
    });
    // Income paid before this point stays out of the first minute's row.
    incomeBefore_ = session.objects().conveyor->paidIncome;
    if (timeline_ != nullptr) timeline_->Add(RowOf(0, session.objects(), 0));
}

// Covers a run that never reaches End: the clock belongs to the session's scene, which the log
// must not read later.
HeadlessWatch::~HeadlessWatch() {
    purchases_->clock = nullptr;
}

void HeadlessWatch::AfterFrame(std::chrono::steady_clock::duration stepCost, HeadlessReport& report) {
    const engine::Scene& scene = session_.scene();
    // The body counts describe the step just made, so they are read now, before another step
    // changes them.
    if (costs_.Add(std::chrono::duration_cast<std::chrono::nanoseconds>(stepCost).count())) {
        const engine::PhysicsWorld::Counts bodies = session_.scene().physics().counts();
        report.worstFrame = scene.time().frameCount();
        report.worstSimulated = bodies.simulated;
        report.worstMoving = bodies.moving;
        report.worstColliders = bodies.colliders;
    }
    const long long frame = scene.time().frameCount();
    // Frame 3600 closes minute 1 and frame 7200 minute 2; a shorter run takes no minute samples.
    if (frame % kFramesPerMinute != 0) return;
    const auto minute = static_cast<int>(frame / kFramesPerMinute);
    if (sampleMemory_) {
        report.lastMinute = minute;
        report.residentLastMinute = ResidentMemory::NowMiB();
        mostResident_ = std::max(mostResident_, report.residentLastMinute);
        if (minute == 1) report.residentMinuteOne = report.residentLastMinute;
        if (minute == 10) report.residentMinuteTen = report.residentLastMinute;
    }
    if (timeline_ != nullptr) {
        // paidIncome is a running total, so a row gets the difference: from 500 to 800 is 300 for
        // that minute.
        const long long income = session_.objects().conveyor->paidIncome;
        timeline_->Add(RowOf(minute, session_.objects(), income - incomeBefore_));
        incomeBefore_ = income;
    }
}

void HeadlessWatch::End(HeadlessReport& report) {
    report.frameMeanMicros = costs_.meanNanoseconds() / 1000.0;
    report.frameP99Micros = static_cast<double>(costs_.PercentileNanoseconds(99)) / 1000.0;
    report.frameWorstMicros = static_cast<double>(costs_.worstNanoseconds()) / 1000.0;
    // Stops the listener before the copy, so later upgrades are not logged.
    purchases_->clock = nullptr;
    report.purchaseMinutes = purchases_->minutes;
}
