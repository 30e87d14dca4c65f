// Cost of drawing the mine as it deepens: layers of 5 x 5 boxes under a camera that sees the top few.
// The draw calls per frame must stay flat however many layers exist; culling keeps the instances flat too.
// The GPU part opens a hidden window (SDL's offscreen driver where there is no display) and skips with a
// message where none can be had.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/base/ClassState.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/platform/Screen.h"
#include "engine/scene/Scene.h"
#include "render/Renderer.h"
#include "render/SceneBatcher.h"
#include "render/Window.h"

namespace {

using engine::Vector3;

void BuildLayers(engine::Scene& scene, int layers) {
    engine::Scene::BuildScope scope(scene);
    auto& camera = scene.CreateGameObject("Camera");
    camera.transform().SetPositionAndRotation({0.2f, 4.6f, -9.0f}, engine::Quaternion::Euler(30, 0, 0));
    camera.AddComponent<engine::Camera>();
    scene.CreateGameObject("Sun").AddComponent<engine::Light>().transform().SetRotation(
        engine::Quaternion::Euler(55, 35, 0));
    auto dirt = std::make_shared<engine::Material>(engine::Material{"dirt", {0.55f, 0.38f, 0.24f, 1}});
    auto& cells = scene.CreateGameObject("Cells");
    cells.transform().SetPosition({-2.2f, -0.85f, 2.2f});
    for (int layer = 0; layer < layers; ++layer) {
        auto& row = scene.CreateGameObject("Layer", &cells.transform());
        row.transform().SetLocalPosition({0, -2.42f * static_cast<float>(layer), 0});
        for (int j = 0; j < 5; ++j) {
            for (int k = 0; k < 5; ++k) {
                auto& cell = scene.CreateGameObject("Cell", &row.transform());
                cell.transform().SetLocalPosition(
                    {1.1f * static_cast<float>(j), 0, -1.1f * static_cast<float>(k)});
                auto& mesh = cell.AddComponent<engine::MeshRenderer>(engine::MeshKind::Box, dirt);
                mesh.offset = {0, -1.21f, 0};
                mesh.size = {1.1f, 2.42f, 1.1f};
            }
        }
    }
}

// Culling and instance gathering alone (no GPU).
void BM_CollectLayers(benchmark::State& state) {
    engine::ResetClassState();
    {
        engine::Scene scene(1);
        BuildLayers(scene, static_cast<int>(state.range(0)));
        render::SceneBatcher batcher;
        const engine::Frustum frustum = engine::Camera::main(scene)->frustum();
        for (auto _ : state) {
            batcher.Collect(scene, frustum);
            benchmark::DoNotOptimize(batcher.visibleCount());
        }
        state.counters["boxes"] = static_cast<double>(state.range(0) * 25);
        state.counters["drawn"] = static_cast<double>(batcher.visibleCount());
        state.counters["culled"] = static_cast<double>(batcher.culledCount());
    }
    engine::ResetClassState();
}
BENCHMARK(BM_CollectLayers)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

struct Gpu {
    std::unique_ptr<render::Window> window;
    std::unique_ptr<render::Renderer> renderer;
    std::string error;
};
Gpu& SharedGpu() {
    static Gpu gpu = [] {
        Gpu g;
        render::WindowOptions options;
        options.hidden = true;
        options.fitToDisplay = false;
        options.requireDisplay = false;
        g.window = render::Window::Open(options, g.error);
        if (g.window != nullptr) g.renderer = render::Renderer::Create(g.error);
        return g;
    }();
    return gpu;
}

// A whole frame of drawing, finished on the GPU (glReadPixels waits for it).
void BM_DrawLayers(benchmark::State& state) {
    Gpu& gpu = SharedGpu();
    if (gpu.renderer == nullptr) {
        state.SkipWithError(("no OpenGL window: " + gpu.error).c_str());
        return;
    }
    engine::ResetClassState();
    {
        const int width = gpu.window->drawableWidth(), height = gpu.window->drawableHeight();
        engine::Screen::SetSize(width, height);
        engine::Scene scene(1);
        BuildLayers(scene, static_cast<int>(state.range(0)));
        std::vector<std::uint8_t> pixel;
        for (auto _ : state) {
            gpu.renderer->Draw(scene, width, height);
            gpu.renderer->ReadPixels(1, 1, pixel);
        }
        const render::FrameStats& stats = gpu.renderer->lastFrame();
        state.counters["boxes"] = static_cast<double>(state.range(0) * 25);
        state.counters["draw_calls"] = stats.drawCalls;
        state.counters["drawn"] = static_cast<double>(stats.instances);
        state.counters["culled"] = static_cast<double>(stats.culled);
    }
    engine::ResetClassState();
}
BENCHMARK(BM_DrawLayers)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
