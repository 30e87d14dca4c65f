#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/base/Random.h"
#include "engine/physics/SpatialGrid.h"

namespace {

using engine::Aabb;
using engine::SpatialGrid;
using engine::Vector3;

Aabb RandomBox(engine::Random& r, float maxHalf) {
    const Vector3 c{r.Range(-20.0f, 20.0f), r.Range(-60.0f, 5.0f), r.Range(-20.0f, 20.0f)};
    const Vector3 h{r.Range(0.01f, maxHalf), r.Range(0.01f, maxHalf), r.Range(0.01f, maxHalf)};
    return {c - h, c + h};
}

// The grid must answer exactly what a walk over every box answers, each box once, whatever the mix of
// small boxes, boxes larger than a grid cell, moves, removals, re-insertions and long queries.
TEST(PhysicsGrid, QueriesFindExactlyTheOverlappingBoxes) {
    engine::Random r(5);
    SpatialGrid grid(1.0f);
    constexpr int kCount = 700;
    grid.Reserve(kCount);
    std::vector<Aabb> boxes(kCount);
    std::vector<bool> present(kCount, false);
    for (int id = 0; id < kCount; ++id) {
        boxes[id] = RandomBox(r, id % 10 == 0 ? 3.0f : 0.4f);  // every tenth is large
        grid.Insert(id, boxes[id]);
        present[id] = true;
    }
    for (int round = 0; round < 300; ++round) {
        const int id = r.Range(0, kCount);
        switch (r.Range(0, 3)) {
            case 0:
                boxes[id] = RandomBox(r, id % 10 == 0 ? 3.0f : 0.4f);
                grid.Move(id, boxes[id]);
                present[id] = true;
                break;
            case 1:
                grid.Remove(id);
                present[id] = false;
                break;
            default:
                boxes[id] = RandomBox(r, 0.4f);
                grid.Insert(id, boxes[id]);
                present[id] = true;
                break;
        }
        EXPECT_EQ(grid.Contains(id), present[id]);

        const bool longQuery = round % 25 == 0;  // spans more cells than the grid has buckets
        const Aabb query = longQuery ? Aabb{{-30, -70, -30}, {30, 10, 30}} : RandomBox(r, 4.0f);
        std::vector<int> found;
        grid.Query(query, [&](int hit) { found.push_back(hit); });
        std::vector<int> expected;
        for (int i = 0; i < kCount; ++i) {
            if (present[i] && boxes[i].Overlaps(query)) expected.push_back(i);
        }
        std::sort(found.begin(), found.end());
        ASSERT_EQ(found, expected) << "round " << round;
    }
}

TEST(PhysicsGrid, FarAndInvalidCoordinatesStayInTheGrid) {
    SpatialGrid grid(1.0f);
    grid.Reserve(3);
    const Aabb far{{1e30f, 1e30f, 1e30f}, {1e30f, 1e30f, 1e30f}};
    const Aabb deep{{-1e9f, -1e9f, -1e9f}, {-1e9f + 0.1f, -1e9f + 0.1f, -1e9f + 0.1f}};
    grid.Insert(0, far);
    grid.Insert(1, deep);
    grid.Insert(2, {{0, 0, 0}, {0.1f, 0.1f, 0.1f}});
    std::vector<int> found;
    grid.Query(deep, [&](int id) { found.push_back(id); });
    EXPECT_EQ(found, std::vector<int>{1});
    found.clear();
    grid.Query({{-1, -1, -1}, {1, 1, 1}}, [&](int id) { found.push_back(id); });
    EXPECT_EQ(found, std::vector<int>{2});
}

// A query far from every box is answered without a walk; a box at NaN (which overlaps nothing) must not
// make the grid think every query is far.
TEST(PhysicsGrid, ABoxAtNaNLeavesTheOthersFound) {
    SpatialGrid grid(1.0f);
    grid.Reserve(3);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    grid.Insert(0, {{nan, nan, nan}, {nan, nan, nan}});
    grid.Insert(1, {{0, 0, 0}, {0.1f, 0.1f, 0.1f}});
    grid.Insert(2, {{5, 0, 0}, {8, 1, 1}});  // a large box
    std::vector<int> found;
    const auto query = [&](const Aabb& box) {
        found.clear();
        grid.Query(box, [&](int id) { found.push_back(id); });
        std::sort(found.begin(), found.end());
        return found;
    };
    EXPECT_EQ(query({{-1, -1, -1}, {1, 1, 1}}), std::vector<int>{1});
    EXPECT_EQ(query({{-1, -1, -1}, {6, 1, 1}}), (std::vector<int>{1, 2}));
    EXPECT_TRUE(query({{100, 0, 0}, {101, 1, 1}}).empty());
    grid.Move(1, {{100, 0, 0}, {100.1f, 0.1f, 0.1f}});  // far out, and found there
    EXPECT_EQ(query({{100, 0, 0}, {101, 1, 1}}), std::vector<int>{1});
    EXPECT_TRUE(query({{-1, -1, -1}, {1, 1, 1}}).empty());
}

}  // namespace
