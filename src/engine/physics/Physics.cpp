/*
 * Forwards scene ray queries to the scene's physics world, and resolves a hit's object, transform
 * and body through its collider, so that a hit without a collider gives null for all three.
 */
#include "engine/physics/Physics.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

GameObject* RaycastHit::gameObject() const {
    return collider != nullptr ? &collider->gameObject() : nullptr;
}

Transform* RaycastHit::transform() const {
    return collider != nullptr ? &collider->transform() : nullptr;
}

Rigidbody* RaycastHit::rigidbody() const {
    return collider != nullptr ? collider->attachedRigidbody() : nullptr;
}

bool Physics::Raycast(Scene& scene, Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask,
                      RaycastHit& hit) {
    return scene.physics().Raycast(origin, direction, maxDistance, mask, hit);
}

}  // namespace engine
