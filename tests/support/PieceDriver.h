#pragma once

#include "economy/BalanceInspector.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/time/Time.h"
#include "mine/MineCell.h"
#include "mine/MineCellsHandler.h"

// Digs the floor the way a miner does, without a miner: claims the nearest free cell of the floor, hits it
// every `hitTime` seconds (damage effect, hit points, the pieces of its level) and breaks it once its hit
// points are gone. For tests of what becomes of the pieces.
class PieceDriver : public engine::Component {
  public:
    float hitTime = 1.0f;
    int level = 0;  // a miner's level: a hit throws the pieces of level + 1
    engine::Vector3 standPoint{0.3f, 0, 0.3f};
    long long hits = 0;

  protected:
    void Update() override {
        timer_ += time().deltaTime();
        while (timer_ >= hitTime) {
            timer_ -= hitTime;
            Hit();
        }
    }

  private:
    void Hit() {
        if (cell_ == nullptr) {
            cell_ = MineCellsHandler::Instance().GetMineCell(standPoint);
            cell_->isUsed = true;
        }
        cell_->TakeDamage(BalanceInspector::Instance().minerDamage);
        cell_->SpawnResource(level + 1);
        ++hits;
        if (cell_->HP <= 0) {
            cell_->Destruct();
            cell_ = nullptr;
        }
    }

    MineCell* cell_ = nullptr;
    float timer_ = 0;
};
