/*
 * Moves the rig towards a target height that drops one layer per floor change. Start places the
 * rig and subscribes MoveDown, which only shifts the target and sets `moving`; Update then does
 * the gliding until arrival.
 */
#include "mine/CameraController.h"

#include <limits>

#include "core/Utilities.h"
#include "engine/time/Time.h"
#include "mine/MineCellsHandler.h"

void CameraController::Start() {
    targetPosition = transform().position();
    targetPosition.y = camY;
    // Placed at once, so a restored depth is not glided to from the scene's height.
    transform().SetPosition(targetPosition);
    floorSubscription_ = MineCellsHandler::OnFloorChange.Subscribe([this] { MoveDown(); });
}

bool CameraController::IsVisible(float y) const {
    return y < conveyorUpPosition->position().y;
}

float CameraController::FarAboveY() const {
    // The rig's height, not the target's: during a glide the camera still looks from higher up.
    return transform().position().y + viewReach;
}

void CameraController::MoveDown() {
    // Counted from the target, not the rig, so two floor changes during one glide add up to two
    // full layers.
    targetPosition.y -= Utilities::HexOffsetY();
    camY = targetPosition.y;
    moving = true;
}

void CameraController::Update() {
    if (!moving) return;
    engine::Transform& t = transform();
    const engine::Vector3 position =
        engine::SmoothDamp(t.position(), targetPosition, velocity, smoothTime,
                           std::numeric_limits<float>::infinity(), time().deltaTime());
    t.SetPosition(position);
    if ((position - targetPosition).SqrMagnitude() < kArrivedSqrDistance) moving = false;
}
