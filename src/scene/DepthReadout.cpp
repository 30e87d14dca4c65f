#include "scene/DepthReadout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "mine/LevelManager.h"

namespace {
constexpr int kTextSize = 48;
}

int DepthReadout::Floor() const {
    const float taken = (freshDepth - LevelManager::CurrentY()) / layerHeight;
    return std::max(1, static_cast<int>(std::lround(taken)));
}

int DepthReadout::Metres() const {
    return static_cast<int>(std::lround(static_cast<float>(Floor() - 1) * layerHeight));
}

void DepthReadout::Start() {
    // Sized once for the longest text, so that a later floor never grows the label's buffer in a frame.
    if (label != nullptr) label->SetText(std::string(kTextSize, ' '));
    shown_ = -1;
    Update();
}

void DepthReadout::Update() {
    if (label == nullptr || !LevelManager::HasInstance()) return;
    const int floor = Floor();
    if (floor == shown_) return;
    shown_ = floor;
    char text[kTextSize];
    std::snprintf(text, sizeof text, "Floor %d \u00B7 %d m", floor, Metres());
    label->SetText(text);
}
