/*
 * Stores boxes in doubly linked lists, one per hash bucket plus one for large boxes, with the
 * links kept in the nodes themselves. Insert and Move choose a list through BucketOf, and Link and
 * Unlink do the splicing. Link and Move also widen the bounds that let a query give up early;
 * these never shrink, even when boxes leave.
 */
#include "engine/physics/SpatialGrid.h"

#include <algorithm>

namespace engine {
namespace {
Vector3 Min(Vector3 a, Vector3 b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}
Vector3 Max(Vector3 a, Vector3 b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}
}  // namespace

Aabb Aabb::Union(const Aabb& a, const Aabb& b) {
    return {Min(a.min, b.min), Max(a.max, b.max)};
}

// The bucket count must stay a power of two, since Bucket masks the hash with the count minus one.
SpatialGrid::SpatialGrid(float cellSize) : cellSize_(cellSize), inverseCell_(1.0f / cellSize) {
    heads_.assign(256, -1);
}

// Grows only. The buckets double until there are at least two per node: 300 nodes take 256 to
// 1024.
void SpatialGrid::Reserve(int capacity) {
    if (capacity <= static_cast<int>(nodes_.size())) return;
    nodes_.resize(static_cast<std::size_t>(capacity));
    std::size_t buckets = heads_.size();
    while (buckets < nodes_.size() * 2) buckets *= 2;
    if (buckets == heads_.size()) return;
    // Rehash in id order, so that the new bucket order depends only on what is in the grid.
    std::vector<int> inGrid;
    for (int id = 0; id < static_cast<int>(nodes_.size()); ++id) {
        if (nodes_[id].bucket >= 0) inGrid.push_back(id);
    }
    // Everything is unlinked while the old bucket numbers still fit `heads_`, and linked again
    // only after the resize, because BucketOf depends on the new count.
    for (int id : inGrid) Unlink(id);
    heads_.assign(buckets, -1);
    for (int id : inGrid) Link(id, BucketOf(nodes_[id].box));
}

void SpatialGrid::NextStamp() {
    if (++stamp_ != 0) return;
    // After a wrap, old stamps could equal a new one and hide boxes from a query. Zero stays
    // reserved for "not visited".
    for (Node& n : nodes_) n.stamp = 0;
    stamp_ = 1;
}

int SpatialGrid::BucketOf(const Aabb& box) const {
    const Vector3 half = (box.max - box.min) * 0.5f;
    const float limit = cellSize_ * 0.5f;
    // With cells of 2, a box 2 wide is still small and one 2.1 wide on a single axis is large. The
    // negation sends NaN extents to the large list as well.
    if (!(half.x <= limit && half.y <= limit && half.z <= limit)) return kLarge;
    int cell[3];
    CellOf((box.min + box.max) * 0.5f, cell);
    return Bucket(cell[0], cell[1], cell[2]);
}

void SpatialGrid::Cover(const Aabb& box) {
    // A box with a NaN overlaps nothing: it must not spoil the bounds either.
    if (!(box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z)) return;
    const bool empty = everywhere_.min.x > everywhere_.max.x;
    everywhere_ = empty ? box : Aabb::Union(everywhere_, box);
}

void SpatialGrid::Link(int id, int bucket) {
    Node& n = nodes_[id];
    Cover(n.box);
    n.bucket = bucket;
    n.prev = -1;
    int& head = bucket == kLarge ? largeHead_ : heads_[bucket];
    n.next = head;
    if (head >= 0) nodes_[head].prev = id;
    head = id;
    if (bucket == kLarge) return;
    ++smallCount_;
    reach_ = Max(reach_, (n.box.max - n.box.min) * 0.5f);
}

void SpatialGrid::Unlink(int id) {
    Node& n = nodes_[id];
    if (n.prev >= 0) {
        nodes_[n.prev].next = n.next;
    } else {
        (n.bucket == kLarge ? largeHead_ : heads_[n.bucket]) = n.next;
    }
    if (n.next >= 0) nodes_[n.next].prev = n.prev;
    if (n.bucket != kLarge) --smallCount_;
    n.bucket = kOut;
    n.prev = n.next = -1;
}

void SpatialGrid::Insert(int id, const Aabb& box) {
    if (Contains(id)) Unlink(id);
    nodes_[id].box = box;
    Link(id, BucketOf(box));
}

void SpatialGrid::Move(int id, const Aabb& box) {
    if (!Contains(id)) {
        Insert(id, box);
        return;
    }
    Node& n = nodes_[id];
    n.box = box;
    // Needed here because a box that stays in its bucket never reaches Link.
    Cover(box);
    const int bucket = BucketOf(box);
    if (bucket == n.bucket) return;
    Unlink(id);
    Link(id, bucket);
}

void SpatialGrid::Remove(int id) {
    if (Contains(id)) Unlink(id);
}

}  // namespace engine
