#include "mine/Resource.h"

#include <string>

#include "core/PoolManager.h"
#include "engine/base/Log.h"
#include "engine/physics/BoxCollider.h"
#include "mine/ResourceParabola.h"

void Resource::ReturnToPool() {
    // A waiting piece has its box off, and so has one taken off the road in its hop.
    if (auto* box = gameObject().GetComponent<engine::BoxCollider>()) box->SetEnabled(true);
    if (isWaiting) {
        if (mesh != nullptr) mesh->SetEnabled(true);
        isWaiting = false;
    }
    // AdmitRestored skips a queued piece whose flag is down, so one pooled before its turn is not
    // put into physics.
    isRestoring = false;
    rb->SetKinematic(true);
    rb->SetUseGravity(false);
    parabolaMovement->SetEnabled(true);
    place_ = PiecePlace::Pooled;
    PoolManager::ReturnedToPool(this);
}

bool Resource::HandOff(const char* handOff, PiecePlace to, PiecePlace from, PiecePlace orFrom) {
    // With one allowed place, both arguments are the same. Land on a piece already Lying matches
    // neither, so it stays Lying and the caller gets false.
    if (place_ == from || place_ == orFrom) {
        place_ = to;
        return true;
    }
    engine::Log::Error("refused hand-off: a " + PoolTagName(poolTag) + " piece " + PiecePlaceName(place_) +
                       " cannot " + handOff);
    return false;
}

bool Resource::Throw() {
    return HandOff("be thrown", PiecePlace::Flying, PiecePlace::Pooled);
}

bool Resource::Land() {
    return HandOff("land", PiecePlace::Lying, PiecePlace::Flying);
}

// One waiting on the floor out of physics is taken as a lying one, and comes into view. Its box stays off
// until it is back in its pool: carried through the heap it would only shove it.
bool Resource::Reserve() {
    if (!HandOff("be reserved by the cart", PiecePlace::ToCart, PiecePlace::Lying)) return false;
    if (isWaiting) {
        if (mesh != nullptr) mesh->SetEnabled(true);
        isWaiting = false;
    }
    isRestoring = false;
    return true;
}

bool Resource::ArriveInCart() {
    return HandOff("arrive in the cart", PiecePlace::InCart, PiecePlace::ToCart);
}

// One thrown before its pick-up flight has arrived leaves from that flight.
bool Resource::ThrowToStack() {
    return HandOff("be thrown to the stack", PiecePlace::ToStack, PiecePlace::InCart, PiecePlace::ToCart);
}

bool Resource::Stack() {
    return HandOff("land on the stack", PiecePlace::Stacked, PiecePlace::ToStack);
}

bool Resource::LoadIntoBucket() {
    return HandOff("be loaded into a bucket", PiecePlace::ToBucket, PiecePlace::Stacked);
}

bool Resource::Pay() {
    return HandOff("be paid for", PiecePlace::InBucket, PiecePlace::ToBucket);
}

bool Resource::Empty() {
    // The hand-off comes first so that a piece is pooled once: a second call finds it Pooled and
    // leaves before ReturnToPool.
    if (!HandOff("be emptied from a bucket", PiecePlace::Pooled, PiecePlace::InBucket)) return false;
    ReturnToPool();
    return true;
}

bool Resource::RestoreLying() {
    // Changes the place only; LoadResources sets the body, the flight and the waiting flags around
    // this call.
    return HandOff("be restored on the floor", PiecePlace::Lying, PiecePlace::Pooled);
}

bool Resource::RestoreStacked() {
    return HandOff("be restored on the stack", PiecePlace::Stacked, PiecePlace::Pooled);
}
