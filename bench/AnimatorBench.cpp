// Cost of animating a crew: one scene frame with N characters whose animators step and pose their parts,
// their miners flipping "Dig" and restarting the swing as they do in play.
#include <benchmark/benchmark.h>

#include "engine/animation/Animator.h"
#include "engine/base/ClassState.h"
#include "engine/scene/Scene.h"
#include "miners/CharacterPoser.h"
#include "miners/Miner.h"
#include "scene/MinerAnimation.h"

namespace {

// Walks 1 s, then swings 1 s at a time, four swings per cell.
class Digger : public engine::Component {
  public:
    engine::Animator* animator = nullptr;
    float elapsed = 0.0f;
    int swings = 0;

  protected:
    void Update() override {
        elapsed += time().deltaTime();
        animator->speed = animator->GetBool("Dig") ? Miner::kDigClipSeconds : 2.0f;
        if (elapsed < 1.0f) return;
        elapsed = 0.0f;
        if (!animator->GetBool("Dig")) {
            animator->SetBool("Dig", true);
        } else if (++swings % 4 != 0) {
            animator->Play("Mine4", -1, 0.0f);
        } else {
            animator->SetBool("Dig", false);
        }
    }
};

void BM_AnimatedCrewFrame(benchmark::State& state) {
    engine::ResetClassState();
    {
        engine::Scene scene(1);
        const auto controller = MinerAnimatorController();
        for (int i = 0; i < state.range(0); ++i) {
            engine::Scene::BuildScope scope(scene);
            auto& miner = scene.CreateGameObject("miner");
            auto& animator = miner.AddComponent<engine::Animator>();
            animator.SetController(controller);
            miner.AddComponent<CharacterPoser>().parts = BuildCharacterParts(miner);
            auto& digger = miner.AddComponent<Digger>();
            digger.animator = &animator;
            digger.elapsed = 0.1f * static_cast<float>(i % 10);  // out of step with each other
        }
        scene.Step(1.0f / 60);
        for (auto _ : state) scene.Step(1.0f / 60);
        state.counters["characters_per_second"] = benchmark::Counter(
            static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
    }
    engine::ResetClassState();
}
BENCHMARK(BM_AnimatedCrewFrame)->Arg(1)->Arg(7)->Arg(100);

}  // namespace
