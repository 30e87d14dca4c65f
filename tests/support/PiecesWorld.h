#pragma once

#include <vector>

#include "engine/physics/BoxCollider.h"
#include "mine/MineCell.h"
#include "mine/Resource.h"
#include "support/MineWorld.h"

// The mine built fresh, its minecart parked, with pieces to drop, fly and lay where a test wants them.
class Pieces : public MineWorld {
  protected:
    void SetUp() override {
        MineWorld::SetUp();
        Build();
        ParkMinecart();
        cells().GetMineCell({0, 0, 0});
        cell = cells().currentFloorCells[12];
    }
    Resource& Drop(PoolTag tag = PoolTag::Resource) {
        cell->SpawnResource(tag);
        return *pieces().resources.back();
    }
    // A thrown piece held at a world position, its flight stopped short of landing.
    Resource& FlyingAt(engine::Vector3 position) {
        Resource& piece = Drop();
        piece.parabolaMovement->isMove = false;
        piece.transform().SetPosition(position);
        return piece;
    }
    // A landed piece placed at a world position.
    Resource& LyingAt(engine::Vector3 position) {
        Resource& piece = FlyingAt(position);
        piece.Land();
        // Its box back on, as a landing gives it (the hop carries it without one).
        piece.gameObject().GetComponent<engine::BoxCollider>()->SetEnabled(true);
        return piece;
    }
    // n pieces lying at rest over the drop bounds, as a slow minecart leaves a floor: layers of 16 by 16,
    // each piece on the one under it.
    std::vector<Resource*> CoverTheFloor(int n) {
        const float top = depth().currentY;
        constexpr float kSpacing = (Resource::kDropMax - Resource::kDropMin) / 16.0f;
        constexpr float kSide = 0.2f;  // the smallest kind's model at this scale
        std::vector<Resource*> lying;
        for (int i = 0; i < n; ++i) {
            const float x = Resource::kDropMin + 0.5f * kSpacing + kSpacing * static_cast<float>(i % 16);
            const float z = Resource::kDropMin + 0.5f * kSpacing + kSpacing * static_cast<float>(i / 16 % 16);
            const float y = top + kSide * static_cast<float>(i / 256);
            Resource& piece = LyingAt({x, y, z});
            piece.transform().SetLocalScale({kSide, kSide, kSide});
            piece.rb->SetKinematic(false);
            piece.rb->SetUseGravity(true);
            piece.rb->Sleep();
            lying.push_back(&piece);
        }
        return lying;
    }
    MineCell* cell = nullptr;
};
