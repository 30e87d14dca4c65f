// Ten simulated minutes of a fresh game's one miner, with every cell accounted for, then a restart that
// digs on from the save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/physics/Physics.h"
#include "support/CrewWorld.h"

namespace {
using engine::Vector3;

// Every cell out of its pool is in exactly one place: waiting, on the floor, or held by a miner after the
// floor it came from was left. A claimed cell is held by exactly the miner it names; a cell leaves only
// by breaking, and comes only in whole batches.
class CellLedger {
  public:
    CellLedger() { places_.reserve(2048); }

    void Check(engine::Scene& scene, MineCellsHandler& cells, const MinersController& roster) {
        places_.clear();
        for (const MineCell* cell : cells.cells) ++places_[cell];
        for (const MineCell* cell : cells.currentFloorCells) ++places_[cell];
        std::unordered_map<const MineCell*, const Miner*> held;
        for (const Miner* miner : scene.ActiveComponents<Miner>()) {
            const MineCell* cell = miner->currentCell;
            if (cell == nullptr) continue;
            ASSERT_TRUE(held.emplace(cell, miner).second) << "a cell claimed twice";
            ASSERT_TRUE(cell->isUsed && !cell->isDestroyed);
            ASSERT_EQ(cell->currentMiner.get(), miner);
            ASSERT_TRUE(cell->gameObject().activeInHierarchy());
            if (miner->currentState == MinerState::DIG) CheckStandsOnGround(scene, *miner);
        }
        const std::vector<MineCell*>& live = scene.ActiveComponents<MineCell>();
        for (const MineCell* cell : live) {
            ASSERT_FALSE(cell->isDestroyed) << "a broken cell out of its pool";
            const int listed = places_.count(cell) ? places_[cell] : 0;
            const bool byMiner = held.count(cell) != 0;
            ASSERT_LE(listed, 1) << "a cell listed twice";
            ASSERT_TRUE(listed == 1 || byMiner) << "a cell lost";
            ASSERT_EQ(cell->isUsed, byMiner) << "claimed exactly while a miner holds it";
        }
        ASSERT_EQ(places_.size() + std::count_if(held.begin(), held.end(),
                                                 [this](const auto& h) { return !places_.count(h.first); }),
                  live.size())
            << "every listed cell is out of its pool";
        // Cells come in batches of 500 and go by breaking.
        const long long change =
            static_cast<long long>(live.size()) - lastLive_ + (roster.cellsBroken - lastBroken_);
        if (lastLive_ >= 0) {
            ASSERT_EQ(change % 500, 0) << "cells appeared or vanished by " << change;
        }
        lastLive_ = static_cast<long long>(live.size());
        lastBroken_ = roster.cellsBroken;
        ++checks_;
    }

    int checks() const { return checks_; }

  private:
    // A digging miner's feet are on top of the cell below it.
    void CheckStandsOnGround(engine::Scene& scene, const Miner& miner) {
        const Vector3 feet = miner.transform().position();
        engine::RaycastHit hit;
        ASSERT_TRUE(engine::Physics::Raycast(scene, feet + Vector3{0, 0.5f, 0}, Vector3::down(), 5.0f,
                                             miner.groundLayers, hit));
        ASSERT_NEAR(hit.point.y, feet.y, 1e-3f) << "the miner stands on the ground";
    }

    std::unordered_map<const MineCell*, int> places_;
    long long lastLive_ = -1;
    long long lastBroken_ = 0;
    int checks_ = 0;
};

class MinerPlay : public CrewWorld {
  protected:
    // Plays `seconds` at 60 frames a second, checking the cells every few frames.
    void Play(double seconds, CellLedger& ledger) {
        const long long frames = std::llround(seconds * 60);
        for (long long i = 0; i < frames; ++i) {
            Frame();
            if (i % 5 == 0) {
                ledger.Check(scene(), cells(), roster());
                CheckPiecesInTheShaft();
                if (HasFatalFailure()) return;
            }
        }
    }
    // Thrown pieces stay in the shaft (pressed into its walls at worst), at most two layers under the
    // floor's top (in the holes dug).
    void CheckPiecesInTheShaft() {
        const float edge = mine_scene::kColumnHalfWidth + mine_scene::kShaftWallThickness / 2;
        for (const Resource* piece : pieces().resources) {
            const Vector3 p = piece->transform().position() - mine_scene::kCameraRigPosition;
            ASSERT_LE(std::max(std::abs(p.x), std::abs(p.z)), edge) << "a piece left the shaft";
            ASSERT_GE(piece->transform().position().y, depth().currentY - 2 * h() - 0.1f);
        }
    }
    int FloorsTaken() {
        return static_cast<int>(std::lround((LevelSettings::startCellsY - depth().currentY) / h()));
    }
};

TEST_F(MinerPlay, TheFirstMinerDigsFloorAfterFloorAndARestartDigsOnFromTheSave) {
    WithCrew();
    Build();
    ParkMinecart();  // the shaft check below watches where the crew's pieces lie
    CellLedger ledger;
    Play(600, ledger);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(roster().miners.size(), 1u);
    // The first floor's cells break with one hit each, the later ones with four: 25 cells take 50 s, later
    // floors about 125 s.
    EXPECT_GE(FloorsTaken(), 5);
    const long long broken = roster().cellsBroken;
    EXPECT_EQ(broken, 25 * (FloorsTaken() - 1) + (25 - cells().RemainingCells()));
    const long long extraHits = roster().hits - (25 + 4 * (broken - 25));
    EXPECT_GE(extraHits, 0);
    EXPECT_LE(extraHits, 3) << "only the cell being dug has taken hits without breaking";

    // Quit and play on from the save.
    std::vector<Vector3> floor;
    for (const MineCell* cell : cells().currentFloorCells) floor.push_back(cell->transform().position());
    const float savedDepth = depth().currentY;
    const int floorsBefore = FloorsTaken();
    engine::LogCapture log;
    Restart();
    ParkMinecart();
    EXPECT_TRUE(log.Messages(engine::LogLevel::Error).empty()) << "the save was read back";
    ASSERT_EQ(Levels(), std::vector<int>{0});
    EXPECT_EQ(depth().currentY, savedDepth);
    ASSERT_EQ(static_cast<std::size_t>(cells().RemainingCells()), floor.size());
    for (std::size_t i = 0; i < floor.size(); ++i)
        EXPECT_EQ(cells().currentFloorCells[i]->transform().position(), floor[i]) << "floor cell " << i;
    EXPECT_TRUE(std::find(floor.begin(), floor.end(), roster().miners[0]->startPosition) != floor.end())
        << "the miner comes back on a cell of the saved floor";

    CellLedger after;
    Play(150, after);
    ASSERT_FALSE(HasFatalFailure());
    const int newFloors = FloorsTaken() - floorsBefore;
    EXPECT_GE(newFloors, 1) << "the saved floor was finished and the next one begun";
    EXPECT_EQ(roster().cellsBroken,
              static_cast<long long>(floor.size()) + 25 * (newFloors - 1) + 25 - cells().RemainingCells())
        << "the saved floor's cells first, then whole floors";
    EXPECT_GT(ledger.checks() + after.checks(), 1000);
}

}  // namespace
