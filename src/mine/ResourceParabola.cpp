#include "mine/ResourceParabola.h"

#include "core/MathParabola.h"
#include "engine/Time.h"
#include "mine/Resource.h"

void ResourceParabola::StartMove(engine::Vector3 end) {
    startPosition = transform().position();
    endPosition = end;
    isMove = true;
    time = 0;
}

void ResourceParabola::Update() {
    if (!isMove) return;
    time += this->engine::Component::time().deltaTime();
    transform().SetPosition(MathParabola::Parabola(startPosition, endPosition, kArcHeight, time / moveTime));
    if (time >= moveTime) {
        // Landed: from here on the piece is a physical body lying on the floor.
        rb->SetUseGravity(true);
        rb->SetKinematic(false);
        transform().SetPosition(endPosition);
        resource->Land();
        time = 0;
        isMove = false;
        SetEnabled(false);
    }
}
