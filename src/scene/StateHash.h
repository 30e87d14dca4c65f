#pragma once

#include <cstdint>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Scene.h"

struct GameSceneObjects;

// A 64-bit digest (FNV-1a over little-endian bytes) of what a game is at one moment: the wallet, the
// record's levels and depth, the counters, every miner, cell and piece out of its pool with its place,
// pose and state. Floats go in as their exact bits, so two runs that agree on the digest agree to the last
// bit; a determinism test compares it across builds and platforms.
class StateHash {
  public:
    void Add(std::uint64_t value);
    void Add(std::int64_t value) { Add(static_cast<std::uint64_t>(value)); }
    void Add(std::int32_t value) { Add(static_cast<std::int64_t>(value)); }
    void Add(bool value) { Add(std::uint64_t{value ? 1u : 0u}); }
    void Add(float value);
    void Add(double value);
    void Add(engine::Vector3 value);
    void Add(engine::Quaternion value);

    std::uint64_t value() const { return value_; }

    // The digest of the game the scene plays. Reads only; walks every piece and cell, so it is for the end
    // of a run, not for every frame.
    static std::uint64_t Of(engine::Scene& scene, const GameSceneObjects& objects);

  private:
    std::uint64_t value_ = 0xcbf29ce484222325ull;
};
