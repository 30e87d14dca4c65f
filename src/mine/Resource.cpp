#include "mine/Resource.h"

#include "core/PoolManager.h"
#include "mine/ResourceParabola.h"

void Resource::ReturnToPool() {
    rb->SetKinematic(true);
    rb->SetUseGravity(false);
    parabolaMovement->SetEnabled(true);
    isMoveToFloor = false;
    isUsed = false;
    PoolManager::ReturnedToPool(this);
}
