#include "mine/ResourceParabola.h"

#include "core/MathParabola.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "mine/Resource.h"

namespace {
// From this high above the landing point a ray looks for the top of the pieces lying there: less than a
// layer, so that pieces lying a layer up, on cells of the last floor that still stand, are not taken for
// the pile.
constexpr float kLookDown = 2.0f;

void SetBoxEnabled(engine::GameObject& piece, bool enabled) {
    if (auto* box = piece.GetComponent<engine::BoxCollider>()) box->SetEnabled(enabled);
}
}  // namespace

void ResourceParabola::StartMove(engine::Vector3 end) {
    startPosition = transform().position();
    endPosition = end;
    isMove = true;
    time = 0;
    // Carried, not simulated: the hop passes through what lies on the floor rather than shove it.
    SetBoxEnabled(gameObject(), false);
}

void ResourceParabola::Update() {
    if (!isMove) return;
    time += this->engine::Component::time().deltaTime();
    transform().SetPosition(MathParabola::Parabola(startPosition, endPosition, kArcHeight, time / moveTime));
    if (time >= moveTime) {
        // Landed: on top of the pieces lying there already, if any, not inside them.
        engine::Vector3 landing = endPosition;
        engine::RaycastHit hit;
        const engine::LayerMask pieces = engine::LayerMask::FromLayers({gameObject().layer()});
        if (engine::Physics::Raycast(scene(), landing + engine::Vector3{0, kLookDown, 0},
                                     engine::Vector3::down(), kLookDown, pieces, hit)) {
            landing.y = hit.point.y;
        }
        // From here on the piece is a physical body lying on the floor.
        SetBoxEnabled(gameObject(), true);
        rb->SetUseGravity(true);
        rb->SetKinematic(false);
        transform().SetPosition(landing);
        resource->Land();
        time = 0;
        isMove = false;
        SetEnabled(false);
    }
}
