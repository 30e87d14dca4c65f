#pragma once

#include "engine/math/Vector3.h"
#include "engine/scene/LayerMask.h"

namespace engine {

class BoxCollider;
class GameObject;
class Rigidbody;
class Scene;
class Transform;

// What a ray hit: the first box along it.
struct RaycastHit {
    Vector3 point{};
    Vector3 normal{};
    float distance = 0.0f;
    BoxCollider* collider = nullptr;

    // The hit collider's object and transform (null when nothing was hit).
    GameObject* gameObject() const;
    Transform* transform() const;
    Rigidbody* rigidbody() const;
};

// Queries against the scene's physics world, callable from any frame update. They see the boxes as of the
// last physics step, plus boxes enabled since.
struct Physics {
    // The nearest box on a layer in `mask` that the ray from `origin` along `direction` enters within
    // maxDistance. A box that contains the origin is not hit.
    static bool Raycast(Scene& scene, Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask,
                        RaycastHit& hit);
};

}  // namespace engine
