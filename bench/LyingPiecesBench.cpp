// Cost of one physics step with many pieces lying at rest on a wide floor and one piece landing among them
// every tenth of a second, for a floor of 100 pieces and one of 5,000: the step's cost should follow the
// landings, not the pieces lying still.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/base/ClassState.h"
#include "engine/base/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace {

using engine::BoxCollider;
using engine::GameObject;
using engine::Rigidbody;
using engine::Vector3;

constexpr float kPieceSize = 0.2f;
constexpr float kSpacing = 0.235f;
constexpr float kStep = engine::PhysicsWorld::kFixedStep;

GameObject& Piece(engine::Scene& scene, Vector3 position) {
    GameObject& piece = scene.CreateGameObject("piece");
    piece.transform().SetPosition(position);
    piece.AddComponent<BoxCollider>(Vector3{}, Vector3{kPieceSize, kPieceSize, kPieceSize});
    piece.AddComponent<Rigidbody>();
    return piece;
}

void BM_PhysicsStep_LyingPieces(benchmark::State& state) {
    engine::ResetClassState();
    {
        const int count = static_cast<int>(state.range(0));
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
        const float half = 0.5f * kSpacing * static_cast<float>(side);
        engine::Scene scene{1};
        GameObject& floor = scene.CreateGameObject("floor");
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<BoxCollider>(Vector3{}, Vector3{2 * half + 2, 1, 2 * half + 2});
        for (int i = 0; i < count; ++i) {
            GameObject& piece =
                Piece(scene, {-half + kSpacing * static_cast<float>(i % side), kPieceSize / 2 + 0.005f,
                              -half + kSpacing * static_cast<float>(i / side)});
            piece.transform().SetRotation(engine::Quaternion::Euler(0, 7.0f * static_cast<float>(i), 0));
        }
        engine::PhysicsWorld& physics = scene.physics();
        for (int i = 0; i < 3600 && physics.counts().simulated > 0; ++i) scene.Step(kStep);

        // Ten pieces take turns landing on a random spot of the floor, from half a metre.
        std::vector<GameObject*> landing;
        for (int i = 0; i < 10; ++i) landing.push_back(&Piece(scene, {0, 20.0f + i, 0}));
        engine::Random random(3);
        int frame = 0;
        const auto land = [&] {
            if (++frame % 6 != 0) return;
            GameObject& piece = *landing[static_cast<std::size_t>(frame / 6) % landing.size()];
            piece.transform().SetPosition(
                {random.Range(-half, half), kPieceSize + 0.5f, random.Range(-half, half)});
            piece.GetComponent<Rigidbody>()->SetVelocity(Vector3::zero());
        };
        for (int i = 0; i < 600; ++i) {
            land();
            physics.StepOnce();
        }
        double simulated = 0;
        for (auto _ : state) {
            land();
            physics.StepOnce();
            simulated += physics.counts().simulated;
        }
        state.counters["colliders"] = physics.counts().colliders;
        state.counters["simulated_mean"] = simulated / static_cast<double>(state.iterations());
    }
    engine::ResetClassState();
}
BENCHMARK(BM_PhysicsStep_LyingPieces)->Arg(100)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
