// Cost of one physics step in a deep mine: 1,000 waiting cells (40 layers of 5 x 5), 500 pieces resting on
// the floor and 10 pieces falling above it, against the same 10 falling pieces alone; the same mine with
// pieces landing on its covered floor, as dug pieces do; and with a thousand pieces falling far beside it.
#include <benchmark/benchmark.h>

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

constexpr float kLayerHeight = 2.42f;
constexpr float kFloorTop = -0.85f + kLayerHeight;  // top face of the first layer
constexpr float kPieceSize = 0.2f;
constexpr float kStep = engine::PhysicsWorld::kFixedStep;

struct Mine {
    engine::Scene scene{1};
    std::vector<GameObject*> falling;

    explicit Mine(bool withWaitingObjects) {
        if (withWaitingObjects) {
            GameObject& cells = scene.CreateGameObject("cells");
            cells.transform().SetPosition({-1.9f, -0.85f, 2.5f});
            for (int layer = 0; layer < 40; ++layer) {
                for (int j = 0; j < 5; ++j) {
                    for (int k = 0; k < 5; ++k) {
                        GameObject& cell = scene.CreateGameObject("cell", &cells.transform());
                        cell.transform().SetLocalPosition({1.1f * j, -kLayerHeight * layer, -1.1f * k});
                        cell.AddComponent<BoxCollider>(Vector3{0, kLayerHeight / 2, 0},
                                                       Vector3{1.1f, kLayerHeight, 1.1f});
                    }
                }
            }
            // 500 pieces on the floor, a little apart, turned every which way about the vertical.
            int placed = 0;
            for (int row = 0; row < 23 && placed < 500; ++row) {
                for (int col = 0; col < 22 && placed < 500; ++col, ++placed) {
                    GameObject& piece =
                        Piece({-2.4f + 0.235f * static_cast<float>(col), kFloorTop + kPieceSize / 2 + 0.01f,
                               -2.4f + 0.235f * static_cast<float>(row)});
                    piece.transform().SetRotation(engine::Quaternion::Euler(0, 7.0f * placed, 0));
                }
            }
            // Let them settle until every one has left the step.
            for (int i = 0; i < 3600 && scene.physics().counts().simulated > 0; ++i) scene.Step(kStep);
        }
        for (int i = 0; i < 10; ++i) {
            falling.push_back(&Piece({-1.5f + 0.33f * i, kFloorTop + 3.0f + 0.55f * i, 0.3f * (i % 3)}));
        }
    }

    GameObject& Piece(Vector3 position) {
        GameObject& piece = scene.CreateGameObject("piece");
        piece.transform().SetPosition(position);
        piece.AddComponent<BoxCollider>(Vector3{}, Vector3{kPieceSize, kPieceSize, kPieceSize});
        piece.AddComponent<Rigidbody>();
        return piece;
    }

    // Pieces that fell close to the floor start again from above, the way the game keeps dropping them.
    void Recycle() {
        for (GameObject* piece : falling) {
            Vector3 p = piece->transform().position();
            if (p.y > kFloorTop + 2.0f) continue;
            p.y = kFloorTop + 8.0f;
            piece->transform().SetPosition(p);
            piece->GetComponent<Rigidbody>()->SetVelocity(Vector3::zero());
        }
    }
};

void RunSteps(benchmark::State& state, bool withWaitingObjects) {
    engine::ResetClassState();
    {
        Mine mine(withWaitingObjects);
        for (int i = 0; i < 120; ++i) {  // warm: the falling pieces are under way, lists at their sizes
            mine.Recycle();
            mine.scene.Step(kStep);
        }
        // The physics step alone: the scene's walk over every component is not physics' cost.
        engine::PhysicsWorld& physics = mine.scene.physics();
        for (auto _ : state) {
            mine.Recycle();
            physics.StepOnce();
        }
        const auto counts = mine.scene.physics().counts();
        state.counters["colliders"] = counts.colliders;
        state.counters["simulated"] = counts.simulated;
        state.counters["moving"] = counts.moving;
    }
    engine::ResetClassState();
}

// Ten landings a second on the covered floor: each piece in turn is put on a random spot once a second. The
// landings wake resting pieces and bring cells and pieces into the step. Dropped from 1 to 3 m, a piece hits
// the floor at 4 to 8 m/s and scatters what it hits; the game hands its pieces to physics at the floor's
// height, among the pieces lying there, and they push apart.
void RunLandings(benchmark::State& state, float lowest, float highest) {
    engine::ResetClassState();
    {
        Mine mine(true);
        engine::Random random(3);
        int frame = 0;
        auto land = [&] {
            if (++frame % 6 != 0) return;
            GameObject& piece = *mine.falling[static_cast<std::size_t>(frame / 6) % mine.falling.size()];
            piece.transform().SetPosition({random.Range(-2.3f, 2.3f),
                                           kFloorTop + kPieceSize / 2 + random.Range(lowest, highest),
                                           random.Range(-2.3f, 2.3f)});
            piece.GetComponent<Rigidbody>()->SetVelocity(Vector3::zero());
        };
        engine::PhysicsWorld& physics = mine.scene.physics();
        for (int i = 0; i < 600; ++i) {
            land();
            physics.StepOnce();
        }
        double simulated = 0;
        double moving = 0;
        for (auto _ : state) {
            land();
            physics.StepOnce();
            simulated += physics.counts().simulated;
            moving += physics.counts().moving;
        }
        const auto iterations = static_cast<double>(state.iterations());
        state.counters["simulated_mean"] = simulated / iterations;
        state.counters["moving_mean"] = moving / iterations;
    }
    engine::ResetClassState();
}

void BM_PhysicsStep_DroppedOnTheFloor(benchmark::State& state) {
    RunLandings(state, 1.0f, 3.0f);
}
BENCHMARK(BM_PhysicsStep_DroppedOnTheFloor);

void BM_PhysicsStep_HandedToPhysicsOnTheFloor(benchmark::State& state) {
    RunLandings(state, 0.0f, 0.02f);
}
BENCHMARK(BM_PhysicsStep_HandedToPhysicsOnTheFloor);

// A thousand pieces falling far beside the same mine, apart from one another, as a save's pieces that fell
// out of it do: the world moves them itself, out of Bullet.
void BM_PhysicsStep_FallingFarFromTheMine(benchmark::State& state) {
    engine::ResetClassState();
    {
        Mine mine(true);
        std::vector<GameObject*> far;
        for (int i = 0; i < 1000; ++i) {
            far.push_back(&mine.Piece(
                {30.0f + 0.5f * static_cast<float>(i % 32), 0.0f, 0.5f * static_cast<float>(i / 32)}));
        }
        auto recycle = [&] {
            for (GameObject* piece : far) {
                Vector3 p = piece->transform().position();
                if (p.y > -60.0f) continue;
                p.y = 0.0f;
                piece->transform().SetPosition(p);
                piece->GetComponent<Rigidbody>()->SetVelocity(Vector3::zero());
            }
        };
        engine::PhysicsWorld& physics = mine.scene.physics();
        for (int i = 0; i < 120; ++i) {
            recycle();
            mine.Recycle();
            physics.StepOnce();
        }
        for (auto _ : state) {
            recycle();
            mine.Recycle();
            physics.StepOnce();
        }
        state.counters["flying"] = physics.counts().flying;
        state.counters["simulated"] = physics.counts().simulated;
    }
    engine::ResetClassState();
}
BENCHMARK(BM_PhysicsStep_FallingFarFromTheMine);

void BM_PhysicsStep_DeepMine(benchmark::State& state) {
    RunSteps(state, true);
}
BENCHMARK(BM_PhysicsStep_DeepMine);

void BM_PhysicsStep_FallingPiecesOnly(benchmark::State& state) {
    RunSteps(state, false);
}
BENCHMARK(BM_PhysicsStep_FallingPiecesOnly);

}  // namespace
