#pragma once

#include <cstdint>

namespace engine::physics_detail {

// Routes Bullet's allocations through free lists that keep their blocks, so that bodies leaving and
// joining the simulation (broadphase nodes and proxies, contact algorithms) cost no heap traffic once
// warm. Safe to call more than once; must run before Bullet allocates anything.
void InstallBulletMemory();

// Allocations Bullet's memory took from the system heap since the program started.
std::uint64_t BulletHeapAllocations();

}  // namespace engine::physics_detail
