/*
 * Keeps the box records in step with their transforms and files them in the grids. The boxes on
 * one transform form a linked list of ids: its head is the transform's watch tag, the rest runs
 * through `watch[id].next`, and a negative id ends it. CollectWatched follows these lists down the
 * tree to find what moved. ReadPose must run before PlaceInGrid, which uses the extents and the
 * box it computes.
 */
#include "engine/physics/RecordTable.h"

#include <algorithm>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/BoxMath.h"
#include "engine/scene/Transform.h"

namespace engine::physics_detail {

void RecordTable::Reserve(std::size_t capacity) {
    entries.reserve(capacity);
    watch.reserve(capacity);
    freeEntries.reserve(capacity);
    found.reserve(capacity);
    scratch.reserve(capacity);
    movedKinematic.reserve(capacity);
    polled.reserve(capacity);
    fineGrid.Reserve(static_cast<int>(capacity));
    coarseGrid.Reserve(static_cast<int>(capacity));
    kinematicGrid.Reserve(static_cast<int>(capacity));
}

// For a box already watched, only the seen count is refreshed. A new one becomes the head: with
// tag 4, watching box 7 sets the tag to 7 and `watch[7].next` to 4.
void RecordTable::StartWatching(int id, std::uint64_t change) {
    Watch& w = watch[id];
    w.seenChange = change;
    if (w.transform != nullptr) return;
    Transform& t = *entries[id].transform;
    w.transform = &t;
    w.next = t.watchTag();
    t.SetWatchTag(id);
    t.Watch(true);
    ++watchedCount;
}

void RecordTable::StopWatching(int id) {
    Watch& w = watch[id];
    if (w.transform == nullptr) return;
    Transform& t = *w.transform;
    if (t.watchTag() == id) {
        t.SetWatchTag(w.next);
    } else {
        // The list is singly linked, so the box before this one has to be searched for. The search
        // has no end test: the id must be in this transform's list.
        int at = t.watchTag();
        while (watch[at].next != id) at = watch[at].next;
        watch[at].next = w.next;
    }
    t.Watch(false);
    --watchedCount;
    w.transform = nullptr;
    w.next = -1;
}

void RecordTable::CollectWatched(const Transform& t) {
    if (t.watchedInSubtree() == 0) return;
    for (int id = t.watchTag(); id >= 0; id = watch[id].next) {
        Watch& w = watch[id];
        if (w.polledRound == pollRound) continue;
        // Stamped before the change test, so an unchanged box is not looked at twice in a round
        // either. The caller must advance `pollRound` between polls.
        w.polledRound = pollRound;
        // The world's own write-back of a flying or simulated body leaves the count it saw: most of what
        // moved needs no sorting into the poll, let alone a read.
        if (w.transform->worldChangeCount() == w.seenChange) continue;
        polled.push_back(id);
    }
    for (const Transform* child : t.children()) CollectWatched(*child);
}

void RecordTable::ReadPose(Entry& e) {
    const Transform& t = *e.transform;
    const BoxCollider& c = *e.collider;
    const Vector3 scale = t.lossyScale();
    // A mirrored scale would make an extent negative, hence Abs: size 2 at scale -1 gives 1. The
    // offset below keeps its sign, so the centre does move to the mirrored side.
    const Vector3 half = Abs(Scale(c.size(), scale)) * 0.5f;
    e.halfExtents = {std::max(half.x, 1e-3f), std::max(half.y, 1e-3f), std::max(half.z, 1e-3f)};
    e.offset = Scale(c.center(), scale);
    e.rotation = Normalize(t.rotation());
    e.center = t.position() + e.rotation * e.offset;
    e.box = BoundsOf(e.center, e.rotation, e.halfExtents);
}

void RecordTable::PlaceInGrid(int id) {
    Entry& e = entries[id];
    const GridKind grid = e.kind == Kind::Kinematic                  ? GridKind::Kinematic
                          : MaxOf(e.halfExtents) <= kSmallHalfExtent ? GridKind::Fine
                                                                     : GridKind::Coarse;
    // The old grid must be left before `e.grid` is overwritten, because GridOf chooses by that
    // field.
    if (e.place != Place::Off && grid != e.grid) GridOf(e).Remove(id);
    e.grid = grid;
    GridOf(e).Move(id, e.box);
    if (e.place == Place::Off) e.place = Place::Parked;
}

}  // namespace engine::physics_detail
