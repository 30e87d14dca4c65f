#include "engine/graphics/Light.h"

#include "engine/scene/Scene.h"

namespace engine {
namespace {
// Only compared, so one count serves every scene.
std::uint64_t g_nextEnabledOrder = 1;
}  // namespace

Light* Light::main(Scene& scene) {
    Light* main = nullptr;
    for (Light* light : scene.ActiveComponents<Light>()) {
        if (main == nullptr || light->enabledOrder_ < main->enabledOrder_) main = light;
    }
    return main;
}

void Light::OnEnable() {
    enabledOrder_ = g_nextEnabledOrder++;
}

}  // namespace engine
