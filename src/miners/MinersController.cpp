#include "miners/MinersController.h"

namespace {
constexpr int kTopLevel = 5;
}

bool MinersController::CanMerge() const {
    // A level held by two or more miners can merge, unless it is the top level.
    for (std::size_t i = 0; i < miners.size(); ++i) {
        const int level = miners[i]->level;
        if (level == kTopLevel) continue;
        for (std::size_t j = i + 1; j < miners.size(); ++j) {
            if (miners[j]->level == level) return true;
        }
    }
    return false;
}
