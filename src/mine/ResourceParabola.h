#pragma once

#include "engine/math/Vector3.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"
#include "rules/PieceFlight.h"

class Resource;

// A piece's hop from its cell to the floor, carried with its box off. On landing, on top of what lies there,
// physics takes the piece over and this component
// switches itself off until the piece goes back to its pool.
class ResourceParabola : public engine::Component {
  public:
    // Scene-configured.
    engine::Rigidbody* rb = nullptr;
    Resource* resource = nullptr;

    static constexpr float kArcHeight = 1.0f;
    static constexpr float kFlightTime = PieceFlight::kFlightTime;
    float moveTime = kFlightTime;  // flight duration, seconds

    // Flies from where the piece is now to `endPosition` (world). Advances only while enabled.
    void StartMove(engine::Vector3 endPosition);

    bool isMove = false;
    engine::Vector3 startPosition{};
    engine::Vector3 endPosition{};
    float time = 0;

  protected:
    void Update() override;
};
