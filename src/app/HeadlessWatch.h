#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/FrameCosts.h"
#include "app/HeadlessRunner.h"
#include "app/Timeline.h"
#include "engine/Subscription.h"

class Session;
struct LevelData;

// The layers the depth has come down since the mine was fresh.
int FloorsTaken(const LevelData& record);

// What a headless run notes beside the game, frame by frame: the minute of every level bought, each
// frame's step cost and the physics of the costliest, resident memory at the report's minutes and the
// timeline's rows. It reads the game only; the run plays the same with or without it.
class HeadlessWatch {
  public:
    // After start-up, before the first frame (the timeline's minute 0).
    HeadlessWatch(Session& session, bool sampleMemory, Timeline* timeline);
    HeadlessWatch(const HeadlessWatch&) = delete;
    HeadlessWatch& operator=(const HeadlessWatch&) = delete;
    ~HeadlessWatch();

    // After each frame, with what its step cost on the wall clock.
    void AfterFrame(std::chrono::steady_clock::duration stepCost, HeadlessReport& report);
    // After the quit: the costs and the purchases into the report.
    void End(HeadlessReport& report);
    // The most of the minutes' memory samples (negative: none).
    double mostResident() const { return mostResident_; }

  private:
    // Levels bought, heard on OnLevelUpgrade whoever bought them. The listener holds this by shared pointer
    // and stops reading the clock when the run is over.
    struct PurchaseMinutes {
        const engine::Time* clock = nullptr;
        std::array<std::vector<double>, 5> minutes;
    };

    Session& session_;
    bool sampleMemory_;
    Timeline* timeline_;
    std::shared_ptr<PurchaseMinutes> purchases_;
    engine::Subscription purchaseLog_;
    FrameCosts costs_;
    long long incomeBefore_ = 0;
    double mostResident_ = -1;
};
