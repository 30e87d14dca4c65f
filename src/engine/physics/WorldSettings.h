#pragma once

#include <cstdint>

#include "engine/math/Vector3.h"

// What the game sets for the whole world. Bullet's side, free flight and the resting rules all read it;
// PhysicsWorld writes it and tells the parts that must follow.
namespace engine::physics_detail {

struct WorldSettings {
    Vector3 gravity{0.0f, -9.81f, 0.0f};
    std::uint32_t layerMasks[32];  // by layer: the layers it collides with

    WorldSettings() {
        for (std::uint32_t& mask : layerMasks) mask = 0xFFFFFFFFu;
    }
};

}  // namespace engine::physics_detail
