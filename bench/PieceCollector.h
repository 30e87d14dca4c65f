#pragma once

#include <cstddef>

#include "engine/scene/Component.h"
#include "mine/MineResourcesHandler.h"
#include "mine/Resource.h"

// Takes every landed piece away, as the minecart and conveyor do, so that the pieces' pool feeds the hits:
// a crew measured alone, without the transport's own cost.
class PieceCollector : public engine::Component {
  protected:
    void Update() override {
        MineResourcesHandler& loose = MineResourcesHandler::Instance();
        for (std::size_t i = loose.resources.size(); i-- > 0;) {
            Resource* piece = loose.resources[i];
            if (piece->place() == PiecePlace::Flying) continue;
            loose.RemoveResource(piece);
            piece->ReturnToPool();
        }
    }
};
