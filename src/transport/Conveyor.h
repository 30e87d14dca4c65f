#pragma once

#include "core/Singleton.h"

// The bucket conveyor beside the mine. For now only what the generator needs: it is told how many new
// layers want rails and counts them. The transport issue fills in the rails, the stack and the buckets.
class Conveyor : public Singleton<Conveyor> {
  public:
    // Lengthens the rails for that many newly generated layers.
    void SpawnRails(int layersCount);

    // Layers the rails were asked to cover so far (stand-in until the rails are laid).
    int requestedRailLayers = 0;
};
