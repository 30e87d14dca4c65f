#pragma once

#include <array>
#include <cstddef>

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"

class Miner;
namespace engine {
class Transform;
}

// Miners working neighbouring cells can stand closer than their bodies are wide. Their figures (the drawn
// parts under each miner's "Figure" child) are eased apart sideways so that they never stand inside each
// other; the miners themselves keep their places, facing, hits and timings. A miner running to a merge
// is left to meet its partner, and eases back onto its place.
// A miner comes into the mine inside a cell (a hire, or each miner of a restored game) and walks out to
// the cell it claims: until it first gets there its figure already stands at that place, facing its cell,
// so that a restored game's first picture (and the one the panel of a time away holds) shows the crew at
// work rather than inside the rock.
class CrewSpacing : public engine::Component {
  public:
    // More than the crew can hold, with a keeper on its merge run; further miners are left alone.
    static constexpr std::size_t kMaxMiners = 8;

    float bodyWidth = 0.55f;  // the least distance between two figures' middles, across the ground
    float maxPush = 0.28f;    // how far a figure may stand off its miner's place
    float easeTime = 0.12f;   // seconds for most of a move: the figures slide, they do not jump

    // The figure holding a miner's drawn parts, or null for a miner built without one.
    static engine::Transform* FigureOf(const Miner& miner);

    // The figures where they stand, at once: for a picture drawn before any frame has stepped.
    void Settle();

  protected:
    void LateUpdate() override;

  private:
    void Place(bool settle);
    // Whether the miner has not yet reached its first place; remembers the ones that have.
    bool OnItsWayIn(Miner& miner);

    std::array<engine::ObjectRef<Miner>, kMaxMiners> arrived_{};
};
