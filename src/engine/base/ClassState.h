#pragma once

namespace engine {

// Class-level state of the game (registered single instances, channel subscriptions) normally lives for the
// whole run. Each holder registers a reset here once; tests call ResetClassState so that every case starts
// from an empty world. The game itself never calls it.
void RegisterClassStateReset(void (*reset)());
void ResetClassState();

}  // namespace engine
