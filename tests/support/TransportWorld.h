#pragma once

#include <cmath>

#include "economy/BalanceInspector.h"
#include "economy/MoneyHandler.h"
#include "engine/math/Mathf.h"
#include "scene/TransportScene.h"
#include "support/MineWorld.h"
#include "transport/ConeyorRail.h"
#include "transport/Conveyor.h"
#include "transport/ConveyorBucket.h"
#include "transport/ConveyorStorage.h"
#include "transport/Minecart.h"

// The assembled game, with a hand on the transport: pieces put where the road needs them.
class TransportWorld : public MineWorld {
  protected:
    // The transport's rules are tested with carts of 4, buckets of 2, 4 s a bucket, 2 s an unload and an
    // income of 1.5 at level 2, whatever the game's balance.
    void BeforeStart() override {
        BalanceInspector& balance = BalanceInspector::Instance();
        balance.mineCartSize = {4, 5, 6, 7, 8, 10, 12, 14, 16, 18, 20, 23, 26, 29, 32, 36, 40, 44, 48, 52};
        balance.conveyorBucketSize = {2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32};
        balance.conveyorLoadTime = 4;
        balance.cartUnloadTime = 2;
        balance.incomeValue = {1.0f, 1.5f, 2.2f, 3.2f, 4.6f};
    }
    Conveyor& conveyor() { return *objects().transport.conveyor; }
    Minecart& cart() { return *objects().transport.minecart; }
    int money() const { return MoneyHandler::CurrentMoney(); }

    // A landed loose piece lying at a world position, registered as a cell's piece would be.
    Resource& LoosePiece(PoolTag tag, engine::Vector3 position) {
        Resource& piece = *PoolManager::TakeFromPool(tag)->GetSceneObject().GetComponent<Resource>();
        piece.transform().SetParent(nullptr, true);
        piece.transform().SetPosition(position);
        piece.parabolaMovement->isMove = false;
        piece.Throw();
        piece.Land();
        pieces().AddResource(&piece);
        return piece;
    }
    // Next to the cart, within its reach.
    Resource& PieceByCart(PoolTag tag = PoolTag::Resource) {
        return LoosePiece(tag, cart().transform().position() + engine::Vector3{0.3f, 0, 0.2f});
    }
    // A piece dropped on the conveyor's stack, as the minecart drops one.
    Resource& StackedPiece(PoolTag tag = PoolTag::Resource) {
        Resource& piece = *PoolManager::TakeFromPool(tag)->GetSceneObject().GetComponent<Resource>();
        piece.transform().SetParent(Conveyor::ResourcesParent(), false);
        piece.transform().SetLocalPosition(conveyor().GetStackPosition());
        piece.RestoreStacked();
        conveyor().AddDroppedResource(&piece);
        return piece;
    }
    // Puts the cart on its circuit at the unload spot, with the circuit's point there too.
    void CartToUnloadSpot() {
        cart().angle = 1.5f * engine::kPi;
        const engine::Vector3 spot = Conveyor::CartMovePosition();
        const engine::Vector3 p = cart().transform().position();
        cart().transform().SetPosition({spot.x, p.y, spot.z});
    }
    // Frames until the condition holds (false if it never did within the time).
    template <class Condition>
    bool RunUntil(Condition done, float seconds, float dt = 1.0f / 60.0f) {
        for (float t = 0; t < seconds; t += dt) {
            if (done()) return true;
            Frame(dt);
        }
        return done();
    }
};
