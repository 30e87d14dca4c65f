#pragma once

#include "core/Singleton.h"
#include "economy/TapHandler.h"

// The miners' work timings, each with a normal and a boosted value; the boosted one is handed out while the
// tap boost runs. The choice is made at every read, so a tap also speeds up work already under way.
class SpeedsHandler : public Singleton<SpeedsHandler> {
  public:
    // Scene-configured.
    float minerDiggingTime = 0.0f;  // seconds of one pickaxe swing
    float minerDiggingTimeBoosted = 0.0f;
    float minerMoveTime = 0.0f;  // seconds of one walk of a miner
    float minerMoveTimeBoosted = 0.0f;
    float minerCollectTime = 0.0f;
    float minerCollectTimeBoosted = 0.0f;
    float animationSpeed = 0.0f;  // animator speed during a walk = this / the walk's duration
    float animationSpeedBoosted = 0.0f;
    float trolleyMoveTime = 0.0f;
    float trolleyMoveTimeBoosted = 0.0f;
    float trolleyCollectTime = 0.0f;
    float trolleyCollectTimeBoosted = 0.0f;
    TapHandler* tapHandler = nullptr;

    // Read on the registered instance. Only the first three change the game; the minecart keeps its own
    // timings and nothing reads the other three.
    static float MinerDiggingTime();
    static float MinerMoveTime();
    static float AnimationSpped();
    static float MinerCollectTime();
    static float TrolleyMoveTime();
    static float TrolleyCollectTime();

    // Without a tap handler there is no boost.
    bool IsSpeedBoosted() const { return tapHandler != nullptr && tapHandler->time > 0.0f; }

  private:
    static float Pick(float SpeedsHandler::*normal, float SpeedsHandler::*boosted);
};
