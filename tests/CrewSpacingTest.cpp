// Miners standing inside each other are drawn apart: their figures slide aside while their places and
// facing stay as the game set them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "miners/CrewSpacing.h"
#include "support/AllocationCounter.h"
#include "support/CrewWorld.h"

namespace {
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

constexpr float kFloorTop = 1.57f;

float Across(Vector3 a, Vector3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

class CrewSpacingTest : public CrewWorld {
  protected:
    void SetUp() override {
        CrewWorld::SetUp();
        BuildWithFloor();
        spacing = &scene().CreateGameObject("CrewSpacing").AddComponent<CrewSpacing>();
    }
    // A miner that stays where it is put, facing `yaw` degrees.
    Miner& Stand(float x, float z, float yaw = 0) {
        Miner& miner = Place({x, kFloorTop, z});
        miner.currentState = MinerState::MOVETORESOURCE;  // a state no miner acts on
        miner.transform().SetRotation(Quaternion::Euler(0, yaw, 0));
        return miner;
    }
    static Vector3 Drawn(const Miner& miner) { return CrewSpacing::FigureOf(miner)->position(); }

    CrewSpacing* spacing = nullptr;
};

TEST_F(CrewSpacingTest, OverlappingFiguresSlideABodyWidthApartWhileTheMinersStayPut) {
    struct Case {
        std::vector<Vector3> places;  // x and z
        const char* what;
    };
    const Case cases[] = {
        {{{0.3f, 0, 0.3f}, {0.3f, 0, 0.3f}}, "two on one spot"},
        {{{0.3f, 0, 0.3f}, {0.5f, 0, 0.3f}}, "side by side"},
        {{{0.3f, 0, 0.3f}, {0.6f, 0, 0.3f}, {0.45f, 0, 0.56f}}, "three bunched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Miner*> crew;
        float yaw = 0;
        for (Vector3 p : c.places) crew.push_back(&Stand(p.x, p.z, yaw += 70));
        Miner& loner = Stand(-2.5f, -2.5f);

        Frame();
        for (std::size_t i = 0; i < crew.size(); ++i)  // eased: the first frame moves them only a little
            EXPECT_LT(Across(Drawn(*crew[i]), crew[i]->transform().position()), spacing->maxPush / 2);
        for (int i = 0; i < 60; ++i) Frame();

        for (std::size_t i = 0; i < crew.size(); ++i) {
            const Transform& place = crew[i]->transform();
            EXPECT_FLOAT_EQ(place.position().x, c.places[i].x);
            EXPECT_FLOAT_EQ(place.position().z, c.places[i].z);
            EXPECT_LE(Across(Drawn(*crew[i]), place.position()), spacing->maxPush + 1e-4f);
            const Transform& figure = *CrewSpacing::FigureOf(*crew[i]);
            EXPECT_NEAR(Dot(figure.forward(), place.forward()), 1.0f, 1e-5f) << "facing kept";
            EXPECT_NEAR(figure.position().y, place.position().y, 1e-5f);
            for (std::size_t j = i + 1; j < crew.size(); ++j)
                EXPECT_GE(Across(Drawn(*crew[i]), Drawn(*crew[j])), spacing->bodyWidth - 1e-3f) << i << j;
        }
        EXPECT_EQ(CrewSpacing::FigureOf(loner)->localPosition(), Vector3::zero()) << "alone: not moved";

        for (Miner* miner : crew) scene().Destroy(miner->gameObject());
        scene().Destroy(loner.gameObject());
        Frame();
    }
}

TEST_F(CrewSpacingTest, FiguresEaseBackOntoTheirPlacesOnceTheMinersAreApart) {
    Miner& first = Stand(0.3f, 0.3f);
    Miner& second = Stand(0.4f, 0.3f);
    for (int i = 0; i < 60; ++i) Frame();
    ASSERT_GE(Across(Drawn(first), Drawn(second)), spacing->bodyWidth - 1e-3f);

    second.transform().SetPosition({2.5f, kFloorTop, 0.3f});
    Frame();
    EXPECT_GT(Across(Drawn(first), first.transform().position()), 0.01f) << "no jump back";
    for (int i = 0; i < 120; ++i) Frame();
    EXPECT_EQ(CrewSpacing::FigureOf(first)->localPosition(), Vector3::zero());
    EXPECT_EQ(CrewSpacing::FigureOf(second)->localPosition(), Vector3::zero());
}

// Spacing a crew is part of every frame in a window: once warm it allocates and creates nothing.
TEST_F(CrewSpacingTest, AWarmFrameAllocatesNothingAndCreatesNoObject) {
    Stand(0.3f, 0.3f);
    Stand(0.3f, 0.3f);
    Stand(0.5f, 0.4f);
    Frame();
    const std::size_t objects = scene().objectCount();
    AllocationCounter counter;
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_EQ(scene().objectCount(), objects);
}

// Two running to meet for a merge are left to meet: spaced figures ease back onto their places.
TEST_F(CrewSpacingTest, MinersOnAMergeRunAreNotKeptApart) {
    Miner& first = Stand(0.3f, 0.3f);
    Miner& second = Stand(0.4f, 0.3f);
    for (int i = 0; i < 30; ++i) Frame();
    ASSERT_GT(Across(Drawn(first), first.transform().position()), 0.1f);
    const Vector3 meeting{0.35f, kFloorTop, 0.3f};
    first.StartMerge(meeting, true);
    second.StartMerge(meeting, false);
    for (int i = 0; i < 50; ++i) Frame();  // short of the run's end
    ASSERT_EQ(second.currentState, MinerState::RUNTOMERGE);
    EXPECT_LT(Across(Drawn(first), first.transform().position()), 0.01f);
    EXPECT_LT(Across(Drawn(second), second.transform().position()), 0.01f);
}

}  // namespace
