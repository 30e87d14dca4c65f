#pragma once

#include <vector>

#include "economy/BalanceInspector.h"
#include "economy/ResourceInMergeLevels.h"

// The game's economy: prices, capacities and income per upgrade level, and pieces per hit per merge level.
void ApplyBalanceTables(BalanceInspector& inspector);
std::vector<ResourceInMergeLevels> ResourcesInMergeTable();
