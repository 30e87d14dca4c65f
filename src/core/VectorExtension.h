#pragma once

#include "engine/math/Vector3.h"

class VectorExtension {
  public:
    // Where item n of a pile sits: rows of x items along x, then z rows along z, then layers upward.
    // Non-positive x or z give `value` itself (no pile shape exists for them).
    static engine::Vector3 GetStackPosition(engine::Vector3 value, int itemsCount, int x, int z,
                                            float xMultipler, float yMutltipler, float zMultiplier);
};
