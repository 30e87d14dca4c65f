#pragma once

#include "engine/Component.h"

// A miner of the roster.
class Miner : public engine::Component {
  public:
    int level = 0;
};
