/*
 * Keeps the enabled lights in one process-wide list in the order they were enabled. The front one
 * is the main light, so disabling it promotes the next.
 */
#include "engine/Light.h"

#include <algorithm>
#include <vector>

namespace engine {
namespace {
std::vector<Light*>& ActiveLights() {
    static std::vector<Light*> lights;
    return lights;
}
}  // namespace

Light* Light::main() {
    const auto& lights = ActiveLights();
    return lights.empty() ? nullptr : lights.front();
}

void Light::OnEnable() {
    if (registered_) return;
    registered_ = true;
    ActiveLights().push_back(this);
}

void Light::OnDisable() {
    if (!registered_) return;
    registered_ = false;
    std::erase(ActiveLights(), this);
}

Light::~Light() {
    OnDisable();
}

}  // namespace engine
