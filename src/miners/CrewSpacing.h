#pragma once

#include <cstddef>

#include "engine/scene/Component.h"

class Miner;
namespace engine {
class Transform;
}

// Miners working neighbouring cells can stand closer than their bodies are wide. Their figures (the drawn
// parts under each miner's "Figure" child) are eased apart sideways so that they never stand inside each
// other; the miners themselves keep their places, facing, hits and timings. A miner running to a merge
// is left to meet its partner, and eases back onto its place.
class CrewSpacing : public engine::Component {
  public:
    // More than the crew can hold, with a keeper on its merge run; further miners are left alone.
    static constexpr std::size_t kMaxMiners = 8;

    float bodyWidth = 0.55f;  // the least distance between two figures' middles, across the ground
    float maxPush = 0.28f;    // how far a figure may stand off its miner's place
    float easeTime = 0.12f;   // seconds for most of a move: the figures slide, they do not jump

    // The figure holding a miner's drawn parts, or null for a miner built without one.
    static engine::Transform* FigureOf(const Miner& miner);

  protected:
    void LateUpdate() override;
};
