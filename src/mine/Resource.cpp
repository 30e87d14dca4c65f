#include "mine/Resource.h"

#include "core/PoolManager.h"
#include "engine/physics/BoxCollider.h"
#include "mine/ResourceParabola.h"

void Resource::ReturnToPool() {
    // A piece waiting to be put back on the floor has its box off.
    if (auto* box = gameObject().GetComponent<engine::BoxCollider>()) box->SetEnabled(true);
    rb->SetKinematic(true);
    rb->SetUseGravity(false);
    parabolaMovement->SetEnabled(true);
    isMoveToFloor = false;
    isUsed = false;
    PoolManager::ReturnedToPool(this);
}
