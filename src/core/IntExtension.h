#pragma once

class IntExtension {
  public:
    // Which of the five model tiers (0..4) a zero-based upgrade level shows.
    static constexpr int AdditiveValue(int value) {
        if (value < 4) return 0;
        if (value < 8) return 1;
        if (value < 13) return 2;
        if (value < 19) return 3;
        return 4;
    }
};
