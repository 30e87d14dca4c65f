#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <string>

#include "scene/GameScene.h"

// What the upgrade panel shows, for the window's --report: each button's level, price label and whether it
// can be pressed, the roster's size, and the pointer releases the game has had. A line is printed whenever
// any of it changes, so that a person or a script driving the window can follow what each click did.
class PanelWatch {
  public:
    explicit PanelWatch(const GameSceneObjects& objects) : objects_(objects) {}

    // Call once a frame, after the frame's input is in.
    void CountTap(bool pointerUp) {
        if (pointerUp) ++taps_;
    }
    // Writes the line to `out` (and flushes it) when something changed since the last call, and on the
    // first call.
    void PrintIfChanged(std::FILE* out);

  private:
    struct Shown {
        long long taps = 0;
        std::size_t miners = 0;
        std::array<int, 5> levels{};
        std::array<std::string, 5> prices;
        std::array<bool, 5> enabled{};
        bool operator==(const Shown&) const = default;
    };

    void Read(Shown& shown) const;

    GameSceneObjects objects_;
    long long taps_ = 0;
    bool printed_ = false;
    Shown now_, last_;  // kept, so that an unchanged frame copies no text
};
