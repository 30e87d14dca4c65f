// Cost of the engine's activation path and active lists: what pool churn and per-frame walks pay.
#include <benchmark/benchmark.h>

#include "engine/base/ClassState.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace {

struct Body : engine::Component {
    int enables = 0;
    void OnEnable() override { ++enables; }
};
struct Renderer : engine::Component {};

// A scene with `count` bodies under one parent, a renderer on each.
void Populate(engine::Scene& scene, int count, engine::GameObject*& parent) {
    parent = &scene.CreateGameObject("parent");
    for (int i = 0; i < count; ++i) {
        auto& o = scene.CreateGameObject("piece", &parent->transform());
        o.transform().SetLocalPosition({static_cast<float>(i), 0, 0});
        o.AddComponent<Body>();
        o.AddComponent<Renderer>();
    }
}

// A pooled piece going back and out: one object, two components, both lists.
void BM_DeactivateAndActivateOneObject(benchmark::State& state) {
    engine::ResetClassState();
    engine::Scene scene;
    engine::GameObject* parent = nullptr;
    Populate(scene, 1000, parent);
    (void)scene.ActiveComponents<Body>();
    (void)scene.ActiveComponents<Renderer>();
    engine::GameObject& piece = parent->transform().GetChild(500).gameObject();
    for (auto _ : state) {
        piece.SetActive(false);
        piece.SetActive(true);
    }
    benchmark::DoNotOptimize(piece.GetComponent<Body>()->enables);
}
BENCHMARK(BM_DeactivateAndActivateOneObject);

// What a renderer pays per frame: walk the list and read each world position after the parent moved.
void BM_WalkListAfterParentMoved(benchmark::State& state) {
    engine::ResetClassState();
    engine::Scene scene;
    engine::GameObject* parent = nullptr;
    Populate(scene, static_cast<int>(state.range(0)), parent);
    const auto& renderers = scene.ActiveComponents<Renderer>();
    float y = 0;
    for (auto _ : state) {
        parent->transform().SetPosition({0, y += 1, 0});
        float sum = 0;
        for (Renderer* r : renderers) sum += r->transform().position().x;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WalkListAfterParentMoved)->Arg(1000);

// The same walk when nothing moved: cached poses only.
void BM_WalkListNothingMoved(benchmark::State& state) {
    engine::ResetClassState();
    engine::Scene scene;
    engine::GameObject* parent = nullptr;
    Populate(scene, static_cast<int>(state.range(0)), parent);
    const auto& renderers = scene.ActiveComponents<Renderer>();
    for (auto _ : state) {
        float sum = 0;
        for (Renderer* r : renderers) sum += r->transform().position().x;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WalkListNothingMoved)->Arg(1000);

}  // namespace
