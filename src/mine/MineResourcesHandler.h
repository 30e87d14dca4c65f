#pragma once

#include <vector>

#include "core/Singleton.h"
#include "economy/MineResourceData.h"
#include "economy/PieceLimits.h"
#include "engine/math/Vector3.h"
#include "rules/MinecartRules.h"

class MineCellsHandler;
class Resource;

// The loose resource pieces of the mine, in the order they were registered: flying, lying and reserved
// ones alike. A lying piece that has fallen out of the mine, is stranded high above the floor or is stuck
// inside a cell, is put back on the floor, so that the minecart can still collect it (and it never falls far
// enough to spoil the save).
class MineResourcesHandler : public Singleton<MineResourcesHandler> {
  public:
    static constexpr float kReach = MinecartTuning::kReach;
    // Out of the mine: more than this many layer heights below the depth, or farther than this many
    // outside the drop bounds on x or z.
    static constexpr float kFallenLayers = 2.0f;
    static constexpr float kOutsideLayers = 2.0f;
    // Stranded: more than this many layer heights above the depth, on a ledge of a floor dug long ago,
    // beyond the reach of the minecart riding the floor. Pieces a layer up, on cells of the last floor that
    // still stand, are left alone: they come down when those cells break.
    static constexpr float kStrandedLayers = 1.5f;
    // Pieces looked at each frame, in registry order and round again: a registry of thousands is gone
    // through in about a second at a constant cost.
    static constexpr int kChecksPerFrame = 256;
    // Pieces put back a second at most, so that a mine that lost thousands refills its floor at the pace
    // of digging rather than in one heap; and none while this many lie in the mine already (the floor is
    // covered, and more would only spill over its edges, and cost every frame as the floor falls away
    // under them). The others wait out of physics (their box off: nothing falls, nothing lands on them)
    // until their turn, where they stopped but never above the floor: once the floor has gone down from
    // under one, it waits on the floor, where the minecart takes it as a lying one. Stranded up there it
    // would count against the play cap, out of the cart's reach, and keep the crew waiting.
    static constexpr float kReturnsPerSecond = 10.0f;
    static constexpr int kFloorCapacity = 250;
    // Restored pieces enter physics where they were saved, lowest first, as fallen ones are put back: while
    // fewer than kFloorCapacity lie in the mine, this many a frame at most and only while physics moves no
    // more than kRestoringMovers bodies (a pile saved in mid-fall lands at the pace a frame can afford).
    // Until their turn they wait where they were saved, out of physics.
    static constexpr int kRestoresPerFrame = 256;
    static constexpr int kRestoringMovers = 128;
    // A restored piece closer than this on every axis to one already placed lies in it (the boxes of
    // pieces lying side by side or on one another are farther apart on some axis): it waits as a fallen
    // piece does, as does one saved inside a cell. Just under the smallest piece's side.
    static constexpr float kOverlap = 0.18f;
    // The registry is made this big at once: the play cap and what six miners of the top level throw past
    // it (eight pieces a hit), so that a long game's registry never grows in a frame.
    static constexpr std::size_t kPlayCapacity = PieceLimits::kLoosePlayCap + 64;

    std::vector<Resource*> resources;
    long long thrownCount = 0;  // pieces added since start-up (restored ones not counted), for reports

    void AddResource(Resource* item);
    // Removes the first occurrence; a piece that is not registered changes nothing.
    void RemoveResource(Resource* item);
    // A new list of the pieces that lie (landed, not reserved) closer than kReach: those in physics in
    // registry order, then those waiting on the floor (not restoring, not below the floor: those are put
    // back first).
    std::vector<Resource*> GetResources(engine::Vector3 position) const;
    // The same into a list of the caller's, emptied first: a query every frame allocates nothing.
    void GetResources(engine::Vector3 position, std::vector<Resource*>& found) const;

    // At least one piece is registered, whatever its state.
    static bool HaveResources() { return !Instance().isEmpty(); }
    bool isEmpty() const { return resources.empty(); }

    // Restored pieces lie at rest where they were saved when something holds them up there; the others
    // fall. They wait out of physics until SettleRestored.
    void LoadResources(const std::vector<MineResourceData>& data);
    // Once the depth and the cells are restored: the restored pieces that cannot lie where they were
    // saved (out of the mine, inside a cell, on another's spot) wait to be put back on the floor as
    // fallen ones do; the others enter physics in turn, the first batch now.
    void SettleRestored();
    // Restored pieces still waiting for their turn to enter physics where they were saved.
    std::size_t restoringCount() const { return restoring_.size() - nextRestore_; }
    // With `reserved` false the pieces the minecart has reserved are left out: whoever saves the minecart's
    // load saves them.
    std::vector<MineResourceData> GetResourcesToSave(bool reserved = true) const;

    // On the floor above a random floor cell, at the depth, a physical body with no speed: where a fallen
    // piece goes back.
    void PutBackOnTheFloor(Resource& piece);

    void InitializationSingleton() override {
        resources.reserve(kPlayCapacity);
        cellBottoms_.reserve(kCellBottomsRoom);
    }

  protected:
    void Update() override;

  private:
    // Inside the bounds within which a lying piece counts as in the mine.
    bool InMine(engine::Vector3 position) const;
    // Into cellBottoms_: the bottom faces of the floor's standing cells and of the layer under them, read
    // once for all the pieces checked after (nothing moves a cell meanwhile); none without a cells handler.
    void ReadCellBottoms(const MineCellsHandler* cells);
    // Against cellBottoms_ as last read.
    bool InsideACell(const Resource& piece) const;
    // A waiting piece that is not below the floor waits on it, inside the drop bounds, hidden as it is.
    static void LayOnTheFloor(Resource& piece);
    static bool WaitsOnTheFloor(const Resource& piece);
    void AdmitRestored(int count);

    std::vector<Resource*> restoring_;  // lowest first, from nextRestore_ on
    std::size_t nextRestore_ = 0;
    std::size_t nextCheck_ = 0;
    int lyingInMine_ = 0;  // found in the mine by the last full round of checks
    int countedInMine_ = 0;
    int returnedThisRound_ = 0;
    float returns_ = 1.0f;  // put-backs due, kReturnsPerSecond over the frames
    // Two layers of 25 cells, with room to spare: reading them never allocates in a frame.
    static constexpr std::size_t kCellBottomsRoom = 64;
    std::vector<engine::Vector3> cellBottoms_;
    float insideLow_ = 0.0f;  // a middle strictly between these may be inside one of those cells
    float insideHigh_ = 0.0f;
};
