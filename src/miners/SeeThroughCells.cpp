/*
 * Keeps the cells that cross a sight line from the camera to a miner see-through, and brings the
 * others back to solid. Fade does one round: it clears the marks, tests cells through
 * InFrontOfAMiner and Blocks, lets MarkInFront mark or add entries, then steps and applies each
 * entry's opacity. LateUpdate and Settle both run it and differ in the step they pass. The list
 * faded_ carries the fades from one round to the next; a cell without an entry counts as solid.
 */
#include "miners/SeeThroughCells.h"

#include <cmath>
#include <utility>

#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/math/Mathf.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "mine/MineCell.h"
#include "mine/MineCellsHandler.h"
#include "miners/CrewSpacing.h"
#include "miners/Miner.h"

using engine::Vector3;

// Clips the segment against the box one axis at a time, with enter and leave as fractions of its
// length. On z, from -10 to 0 with a box from -6 to -4, enter becomes 0.4 and leave 0.6.
bool SeeThroughCells::Blocks(Vector3 cellOrigin, Vector3 size, Vector3 from, Vector3 to) {
    const float low[3] = {cellOrigin.x - size.x / 2, cellOrigin.y, cellOrigin.z - size.z / 2};
    const float high[3] = {cellOrigin.x + size.x / 2, cellOrigin.y + size.y, cellOrigin.z + size.z / 2};
    const float start[3] = {from.x, from.y, from.z};
    const float along[3] = {to.x - from.x, to.y - from.y, to.z - from.z};
    float enter = 0, leave = 1;
    for (int axis = 0; axis < 3; ++axis) {
        // Running parallel to this axis, the segment is within its bounds throughout or misses the
        // box; dividing by so small a length would be meaningless.
        if (std::fabs(along[axis]) < 1e-9f) {
            if (start[axis] < low[axis] || start[axis] > high[axis]) return false;
            continue;
        }
        float t1 = (low[axis] - start[axis]) / along[axis];
        float t2 = (high[axis] - start[axis]) / along[axis];
        if (t1 > t2) std::swap(t1, t2);
        enter = std::max(enter, t1);
        leave = std::min(leave, t2);
        if (enter > leave) return false;
    }
    return enter < 1;
}

void SeeThroughCells::Awake() {
    faded_.reserve(kMaxFaded);
}

float SeeThroughCells::OpacityOf(const MineCell& cell) const {
    for (const Faded& f : faded_)
        if (f.cell.get() == &cell) return f.opacity;
    return 1;
}

bool SeeThroughCells::InFrontOfAMiner(const MineCell& cell, Vector3 eye) const {
    const Vector3 origin = cell.transform().position();
    for (const Miner* miner : scene().ActiveComponents<Miner>()) {
        // Where it is drawn: a figure may stand off its miner's place.
        const engine::Transform* figure = CrewSpacing::FigureOf(*miner);
        const Vector3 feet = (figure != nullptr ? *figure : miner->transform()).position();
        for (float height : {lowSight, highSight}) {
            if (Blocks(origin, cellSize, eye, feet + Vector3{0, height, 0})) return true;
        }
    }
    return false;
}

void SeeThroughCells::MarkInFront(MineCell& cell) {
    for (Faded& f : faded_) {
        if (f.cell.get() == &cell) {
            f.inFront = true;
            return;
        }
    }
    // A new entry starts solid so that it fades in. With the list full, the cell stays solid until
    // a later round finds room.
    if (faded_.size() < kMaxFaded) faded_.push_back({&cell, 1, true});
}

void SeeThroughCells::Apply(MineCell& cell, float value) {
    if (cell.mesh != nullptr) cell.mesh->opacity = value;
    for (engine::GameObject* crack : cell.cracks) {
        if (auto* renderer = crack->GetComponent<engine::MeshRenderer>()) renderer->opacity = value;
    }
}

void SeeThroughCells::LateUpdate() {
    if (!shown) {
        // The scene's list of miners is made on its first read, in the order the miners stand then, and the
        // state hash reads them in its order: it is made here as in a drawn game.
        scene().ActiveComponents<Miner>();
        return;
    }
    // With opacity 0.3 and fadeTime 0.2, a frame of 0.02 s steps by 0.07, so a full fade takes ten
    // frames.
    Fade(fadeTime > 0 ? (1 - opacity) * time().deltaTime() / fadeTime : 1);
}

void SeeThroughCells::Settle() {
    Fade(1);
}

void SeeThroughCells::Fade(float step) {
    // An entry not marked again below heads back to solid, as all do without a camera or floor.
    for (Faded& f : faded_) f.inFront = false;
    if (camera != nullptr && cells != nullptr) {
        const Vector3 eye = camera->transform().position();
        const auto consider = [&](MineCell* cell) {
            if (cell != nullptr && !cell->isDestroyed && InFrontOfAMiner(*cell, eye)) MarkInFront(*cell);
        };
        for (MineCell* cell : cells->currentFloorCells) consider(cell);
        // A cell of the floor before is still worked on after the floor moved on.
        for (const Miner* miner : scene().ActiveComponents<Miner>()) consider(miner->currentCell);
    }

    for (std::size_t i = 0; i < faded_.size();) {
        Faded& f = faded_[i];
        MineCell* cell = f.cell.get();
        bool done = cell == nullptr;
        if (!done && (cell->isDestroyed || !cell->gameObject().activeInHierarchy())) {
            // Back in its pool: the next layer that takes it gets a solid cell.
            Apply(*cell, 1);
            done = true;
        } else if (!done) {
            f.opacity = engine::MoveTowards(f.opacity, f.inFront ? opacity : 1.0f, step);
            Apply(*cell, f.opacity);
            done = !f.inFront && f.opacity >= 1;
        }
        if (done) {
            // The last entry fills the gap, so i stays put to visit it next.
            faded_[i] = std::move(faded_.back());
            faded_.pop_back();
        } else {
            ++i;
        }
    }
}
