/*
 * Keeps a process-wide list of distinct reset functions and runs them in registration order before
 * clearing the current registry.
 */
#include "engine/ClassState.h"

#include <algorithm>
#include <vector>

#include "engine/Application.h"
#include "engine/ClassRegistry.h"

namespace engine {
namespace {
std::vector<void (*)()>& Resets() {
    static std::vector<void (*)()> resets;
    return resets;
}
}  // namespace

void RegisterClassStateReset(void (*reset)()) {
    auto& resets = Resets();
    if (std::find(resets.begin(), resets.end(), reset) == resets.end()) resets.push_back(reset);
}

void ResetClassState() {
    for (auto* reset : Resets()) reset();
    ClassRegistry::ClearCurrent();
    // After the clear, since the rate lives in a registry slot.
    Application::SetTargetFrameRate(-1);
}

}  // namespace engine
