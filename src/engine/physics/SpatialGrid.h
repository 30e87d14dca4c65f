#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/math/Vector3.h"

namespace engine {

struct Aabb {
    Vector3 min;
    Vector3 max;

    Aabb Expanded(float by) const { return {min - Vector3{by, by, by}, max + Vector3{by, by, by}}; }
    bool Overlaps(const Aabb& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y &&
               min.z <= o.max.z && o.min.z <= max.z;
    }
    static Aabb Union(const Aabb& a, const Aabb& b);
};

// Boxes by small integer ids, hashed into a uniform grid by their centres, so that "what lies near here"
// costs a few buckets however many boxes there are. Boxes larger than half a grid cell go to a separate
// list that every query walks. After Reserve, nothing here allocates.
class SpatialGrid {
  public:
    explicit SpatialGrid(float cellSize);

    // Ids run from 0 to capacity - 1.
    void Reserve(int capacity);
    void Insert(int id, const Aabb& box);
    void Move(int id, const Aabb& box);
    void Remove(int id);
    bool Contains(int id) const { return id < static_cast<int>(nodes_.size()) && nodes_[id].bucket != kOut; }

    // Calls visit(id) once for every box overlapping `box`, in an order that depends only on the calls
    // made so far (never on addresses), so that a replay visits the same ids in the same order. The visit
    // must not change the grid.
    template <class Visit>
    void Query(const Aabb& box, Visit&& visit) {
        if (!everywhere_.Overlaps(box)) return;  // far from all (a piece falling beside the column of cells)
        NextStamp();
        for (int id = largeHead_; id >= 0; id = nodes_[id].next) VisitIfOverlapping(id, box, visit);
        if (smallCount_ == 0) return;
        const Aabb reach{box.min - reach_, box.max + reach_};
        int lo[3], hi[3];
        CellOf(reach.min, lo);
        CellOf(reach.max, hi);
        const std::int64_t cells =
            std::int64_t{hi[0] - lo[0] + 1} * (hi[1] - lo[1] + 1) * (hi[2] - lo[2] + 1);
        if (cells > static_cast<std::int64_t>(heads_.size())) {  // a long reach: every bucket once
            for (int head : heads_) {
                for (int id = head; id >= 0; id = nodes_[id].next) VisitIfOverlapping(id, box, visit);
            }
            return;
        }
        for (int x = lo[0]; x <= hi[0]; ++x) {
            for (int y = lo[1]; y <= hi[1]; ++y) {
                for (int z = lo[2]; z <= hi[2]; ++z) {
                    for (int id = heads_[Bucket(x, y, z)]; id >= 0; id = nodes_[id].next) {
                        VisitIfOverlapping(id, box, visit);
                    }
                }
            }
        }
    }

  private:
    // Far enough for any mine, and small enough that cell indices never overflow.
    static constexpr float kCellLimit = 1 << 20;
    static constexpr int kOut = -1;    // not in the grid
    static constexpr int kLarge = -2;  // in the list of large boxes
    struct Node {
        Aabb box;
        int bucket = kOut;
        int prev = -1;
        int next = -1;
        std::uint32_t stamp = 0;  // last query that visited it
    };

    template <class Visit>
    void VisitIfOverlapping(int id, const Aabb& box, Visit& visit) {
        Node& n = nodes_[id];
        if (n.stamp == stamp_ || !n.box.Overlaps(box)) return;
        n.stamp = stamp_;
        visit(id);
    }
    void NextStamp();
    // Here rather than out of line: a query calls them for every cell it covers, the hottest loop of a step
    // with many boxes falling.
    static int CellIndex(float coordinate, float inverseCell) {
        float c = std::floor(coordinate * inverseCell);
        if (!(c > -kCellLimit)) c = -kCellLimit;  // also NaN
        if (!(c < kCellLimit)) c = kCellLimit;
        return static_cast<int>(c);
    }
    void CellOf(Vector3 p, int out[3]) const {
        out[0] = CellIndex(p.x, inverseCell_);
        out[1] = CellIndex(p.y, inverseCell_);
        out[2] = CellIndex(p.z, inverseCell_);
    }
    int Bucket(int x, int y, int z) const {
        const std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^
                                static_cast<std::uint32_t>(y) * 19349663u ^
                                static_cast<std::uint32_t>(z) * 83492791u;
        return static_cast<int>(h & static_cast<std::uint32_t>(heads_.size() - 1));
    }
    int BucketOf(const Aabb& box) const;
    void Cover(const Aabb& box);
    void Link(int id, int bucket);
    void Unlink(int id);

    float cellSize_;
    float inverseCell_;
    Vector3 reach_{};  // largest half extent of the small boxes ever inserted
    // Holds every box ever inserted or moved to (empty until the first).
    Aabb everywhere_{{1.0f, 1.0f, 1.0f}, {-1.0f, -1.0f, -1.0f}};
    std::vector<Node> nodes_;
    std::vector<int> heads_;
    int largeHead_ = -1;
    int smallCount_ = 0;
    std::uint32_t stamp_ = 0;
};

}  // namespace engine
