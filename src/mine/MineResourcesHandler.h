#pragma once

#include <vector>

#include "core/Singleton.h"
#include "economy/MineResourceData.h"
#include "engine/math/Vector3.h"

class Resource;

// The loose resource pieces of the mine, in the order they were registered: flying, lying and reserved
// ones alike.
class MineResourcesHandler : public Singleton<MineResourcesHandler> {
  public:
    static constexpr float kReach = 3.0f;  // a piece at exactly this distance is out of reach

    std::vector<Resource*> resources;
    long long thrownCount = 0;  // pieces added since start-up (restored ones not counted), for reports

    void AddResource(Resource* item);
    // Removes the first occurrence; a piece that is not registered changes nothing.
    void RemoveResource(Resource* item);
    // A new list of the pieces that have landed, are not reserved and lie closer than kReach.
    std::vector<Resource*> GetResources(engine::Vector3 position) const;
    // The same into a list of the caller's, emptied first: a query every frame allocates nothing.
    void GetResources(engine::Vector3 position, std::vector<Resource*>& found) const;

    // At least one piece is registered, whatever its state.
    static bool HaveResources() { return !Instance().isEmpty(); }
    bool isEmpty() const { return resources.empty(); }

    void LoadResources(const std::vector<MineResourceData>& data);
    // With `reserved` false the pieces the minecart has reserved are left out: whoever saves the minecart's
    // load saves them.
    std::vector<MineResourceData> GetResourcesToSave(bool reserved = true) const;
};
