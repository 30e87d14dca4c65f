#include "mine/Resource.h"

#include "core/PoolManager.h"
#include "engine/physics/BoxCollider.h"
#include "mine/ResourceParabola.h"

void Resource::ReturnToPool() {
    if (isWaiting) {
        if (auto* box = gameObject().GetComponent<engine::BoxCollider>()) box->SetEnabled(true);
        isWaiting = false;
    }
    isRestoring = false;
    rb->SetKinematic(true);
    rb->SetUseGravity(false);
    parabolaMovement->SetEnabled(true);
    isMoveToFloor = false;
    isUsed = false;
    PoolManager::ReturnedToPool(this);
}
