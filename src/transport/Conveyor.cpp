#include "transport/Conveyor.h"

void Conveyor::SpawnRails(int layersCount) {
    // Counting only: the rail segments come with the transport issue.
    requestedRailLayers += layersCount;
}
