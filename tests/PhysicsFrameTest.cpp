#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/base/Random.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "support/AllocationCounter.h"
#include "support/MineBoxes.h"
#include "support/WorldTest.h"

namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;
using namespace mine_boxes;

constexpr float kTop = kLayerHeight;

// A 3 x 3 floor of cells with a second layer under it.
void BuildFloor(engine::Scene& scene, std::vector<GameObject*>& floor) {
    for (int layer = 0; layer < 2; ++layer) {
        for (int j = -1; j <= 1; ++j) {
            for (int k = -1; k <= 1; ++k) {
                GameObject& cell = MakeCell(scene, {1.1f * j, -kLayerHeight * layer, 1.1f * k});
                if (layer == 0) floor.push_back(&cell);
            }
        }
    }
}

// Pieces dropped at random, a cell dug out from under part of the pile, and every pose written out.
std::vector<float> DropAndDig(std::uint64_t seed) {
    engine::Scene scene(seed);
    std::vector<GameObject*> floor;
    BuildFloor(scene, floor);
    std::vector<GameObject*> pieces;
    for (int i = 0; i < 40; ++i) {
        engine::Random& random = scene.random();
        const Vector3 at{random.Range(-1.4f, 1.4f), kTop + random.Range(0.5f, 3.0f),
                         random.Range(-1.4f, 1.4f)};
        GameObject& piece = MakePiece(scene, at);
        piece.transform().SetRotation(Quaternion::Euler(
            random.Range(0.0f, 360.0f), random.Range(0.0f, 360.0f), random.Range(0.0f, 360.0f)));
        pieces.push_back(&piece);
    }
    for (int frame = 0; frame < 480; ++frame) {
        if (frame == 200) floor[4]->SetActive(false);  // the middle cell
        scene.Step(1.0f / 60);
    }
    std::vector<float> poses;
    for (GameObject* piece : pieces) {
        const Vector3 p = piece->transform().position();
        const Quaternion q = piece->transform().rotation();
        poses.insert(poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return poses;
}

TEST(PhysicsFrames, TwoRunsWithTheSameSeedEndBitForBitAlike) {
    const std::vector<float> first = DropAndDig(11);
    const std::vector<float> second = DropAndDig(11);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
    EXPECT_NE(DropAndDig(12), first);  // the seed does reach the pile
}

// A piece's flight as the game flies it: kinematic along a line, then handed to physics at its end point.
class Flight : public engine::Component {
  public:
    void Begin(Vector3 from, Vector3 to) {
        from_ = from;
        to_ = to;
        frame_ = 0;
        engine::Rigidbody& body = *gameObject().GetComponent<engine::Rigidbody>();
        body.SetKinematic(true);
        body.SetUseGravity(false);
        transform().SetPosition(from);
        SetEnabled(true);
    }

  protected:
    void Update() override {
        if (++frame_ < kFrames) {
            transform().SetPosition(engine::Lerp(from_, to_, static_cast<float>(frame_) / kFrames));
            return;
        }
        engine::Rigidbody& body = *gameObject().GetComponent<engine::Rigidbody>();
        body.SetUseGravity(true);
        body.SetKinematic(false);
        transform().SetPosition(to_);
        SetEnabled(false);
    }

  private:
    static constexpr int kFrames = 15;
    Vector3 from_{};
    Vector3 to_{};
    int frame_ = 0;
};

// Recycles a ring of pieces the way the pools do (out, back in, flown to the floor) and casts the
// miners' ground ray every frame.
class Digging : public engine::Component {
  public:
    explicit Digging(std::vector<GameObject*> pieces) : pieces_(std::move(pieces)) {}
    int hits() const { return hits_; }

  protected:
    void Update() override {
        engine::RaycastHit hit;
        if (engine::Physics::Raycast(scene(), {0.3f, kTop + 3.0f, 0.3f}, Vector3::down(), 10,
                                     engine::LayerMask::FromLayers({kCellLayer}), hit)) {
            ++hits_;
        }
        if (time().frameCount() % 20 != 0) return;
        GameObject& piece = *pieces_[next_++ % pieces_.size()];
        piece.SetActive(false);
        piece.SetActive(true);
        engine::Random& r = random();
        const Vector3 cell{r.Range(-1.0f, 1.0f), kLayerHeight / 2, r.Range(-1.0f, 1.0f)};
        piece.GetComponent<Flight>()->Begin(cell, {cell.x + r.Range(-0.4f, 0.4f), kTop + 0.15f, cell.z});
    }

  private:
    std::vector<GameObject*> pieces_;
    std::size_t next_ = 0;
    int hits_ = 0;
};

using PhysicsFrameAllocations = WorldTest;

TEST_F(PhysicsFrameAllocations, AWarmFrameThatStepsPhysicsAllocatesNothing) {
    std::vector<GameObject*> floor;
    BuildFloor(scene(), floor);
    std::vector<GameObject*> pieces;
    for (int i = 0; i < 12; ++i) {
        GameObject& piece = MakePiece(scene(), {0, -20.0f - i, 0});
        piece.AddComponent<Flight>().SetEnabled(false);
        pieces.push_back(&piece);
    }
    auto& digging = scene().CreateGameObject("digging").AddComponent<Digging>(pieces);
    for (int i = 0; i < 1200; ++i) Frame();  // warm: every piece has flown, landed and come to rest

    const std::uint64_t bulletBefore = engine::PhysicsWorld::heapAllocations();
    const std::uint64_t stepsBefore = scene().physics().stepCount();
    AllocationCounter counter;
    for (int i = 0; i < 1200; ++i) Frame();
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_EQ(engine::PhysicsWorld::heapAllocations(), bulletBefore);
    EXPECT_EQ(scene().physics().stepCount(), stepsBefore + 1200);
    EXPECT_EQ(digging.hits(), 2400);
}

// A row of pieces lying against one another, let go at once (a heap whose support went wakes as a whole):
// one island larger than any in the frames before, which Bullet's island lists had no room for yet.
TEST_F(PhysicsFrameAllocations, TheLargestIslandYetAllocatesNothing) {
    GameObject& floor = scene().CreateGameObject("floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<engine::BoxCollider>(Vector3{}, Vector3{30, 1, 2});
    constexpr int kRow = 100;
    std::vector<GameObject*> row;
    for (int i = 0; i < kRow; ++i) {
        GameObject& piece =
            MakePiece(scene(), {kPieceSize * (static_cast<float>(i) - kRow / 2), kPieceSize / 2, 0});
        BodyOf(piece).SetKinematic(true);
        row.push_back(&piece);
    }
    for (int i = 0; i < 60; ++i) Frame();

    const std::uint64_t bulletBefore = engine::PhysicsWorld::heapAllocations();
    AllocationCounter counter;
    for (GameObject* piece : row) BodyOf(*piece).SetKinematic(false);
    Frame();
    EXPECT_EQ(scene().physics().counts().solved, kRow);
    for (int i = 0; i < 120; ++i) Frame();
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_EQ(engine::PhysicsWorld::heapAllocations(), bulletBefore);
}

}  // namespace
