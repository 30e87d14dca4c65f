#pragma once

#include <cstdint>

#include "economy/LevelData.h"
#include "engine/ClassRegistry.h"

// The record of the mine being played and what its upgrade levels buy, for the subsystems below the progress
// keeper. The keeper hands its current record down here when it chooses it at start-up, so the subsystems
// read the levels the keeper writes without reaching up to it. The record is the current game's (its scene's
// registry holds it).
class CurrentMine {
  public:
    CurrentMine() = delete;

    static void Set(LevelData* record);
    static bool HasRecord() { return Held().record != nullptr; }
    // Only once the keeper has started.
    static LevelData& Record() { return *Held().record; }

    // The balance at the record's levels.
    static std::int32_t MinecartSize();
    static std::int32_t ConveyorCapacity();
    static float IncomeValue();

    // Forgets the record (between tests, and when the keeper goes).
    static void Reset() { Held().record = nullptr; }

  private:
    struct Slot {
        LevelData* record = nullptr;
    };
    static Slot& Held() { return engine::ClassRegistry::Current().Slot<Slot>(); }
};
