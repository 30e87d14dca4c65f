#include "miners/CrewSpacing.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/math/PortableMath.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "mine/MineCell.h"
#include "mine/MineCellsHandler.h"
#include "miners/CharacterPoser.h"
#include "miners/Miner.h"
#include "rules/MinerRules.h"

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace {

// Rounds of pushing every overlapping pair apart: enough for a crew bunched around one cell.
constexpr int kRounds = 6;

float Length(Vector3 v) {
    return std::sqrt(v.x * v.x + v.z * v.z);
}

// Keeps a figure within `limit` of its place.
Vector3 Clamp(Vector3 offset, float limit) {
    const float length = Length(offset);
    return length > limit ? offset * (limit / length) : offset;
}

// The cell a miner without one is going to claim, as MineCellsHandler::GetMineCell will pick it, passing
// over the ones `taken` by the miners before it this frame; null where it would take the next floor.
const MineCell* CellToClaim(const Miner& miner,
                            const std::array<const MineCell*, CrewSpacing::kMaxMiners>& taken,
                            std::size_t takenCount) {
    if (!MineCellsHandler::HasInstance()) return nullptr;
    const std::vector<MineCell*>& floor = MineCellsHandler::Instance().currentFloorCells;
    const auto free = [&](const MineCell* cell) {
        return !cell->isUsed &&
               std::find(taken.begin(), taken.begin() + takenCount, cell) == taken.begin() + takenCount;
    };
    if (std::none_of(floor.begin(), floor.end(),
                     [&](const MineCell* cell) { return free(cell) && !cell->isDestroyed; }))
        return nullptr;
    const Vector3 own = miner.transform().position();
    const int nearest = MinerRules::NearestFreeCell(
        floor.size(), [&](std::size_t i) { return free(floor[i]); },
        [&](std::size_t i) { return engine::Distance(floor[i]->transform().position(), own); });
    return nearest >= 0 ? floor[static_cast<std::size_t>(nearest)] : nullptr;
}

bool IsIdentity(Quaternion q) {
    return q == Quaternion::identity();
}

}  // namespace

Transform* CrewSpacing::FigureOf(const Miner& miner) {
    const auto* poser = miner.gameObject().GetComponent<CharacterPoser>();
    if (poser == nullptr || poser->parts.body == nullptr) return nullptr;
    Transform* figure = poser->parts.body->parent();
    return figure != &miner.transform() && figure != nullptr && figure->parent() == &miner.transform()
               ? figure
               : nullptr;
}

bool CrewSpacing::OnItsWayIn(Miner& miner) {
    if (std::find(arrived_.begin(), arrived_.end(), &miner) != arrived_.end()) return false;
    if (miner.currentState == MinerState::SEARCH || miner.currentState == MinerState::MOVETOCELL) return true;
    // At work (or merging): from now on its walks are its own.
    for (engine::ObjectRef<Miner>& slot : arrived_) {
        if (!slot) {
            slot = engine::ObjectRef<Miner>(miner);
            break;
        }
    }
    return false;
}

void CrewSpacing::LateUpdate() {
    Place(false);
}

void CrewSpacing::Settle() {
    Place(true);
}

void CrewSpacing::Place(bool settle) {
    struct Entry {
        Transform* place = nullptr;
        Transform* figure = nullptr;
        Vector3 at{};      // the miner's place across the ground
        Vector3 target{};  // where its figure should stand off it
        bool spaced = false;
        bool comingIn = false;  // not yet at its first place: the figure stands there
        Vector3 first{};        // that place
        Vector3 cell{};         // the cell it faces from there
    };
    std::array<Entry, kMaxMiners> crew{};
    std::array<const MineCell*, kMaxMiners> taken{};
    std::size_t count = 0, takenCount = 0;
    for (Miner* miner : scene().ActiveComponents<Miner>()) {
        if (count == crew.size()) break;
        Transform* figure = FigureOf(*miner);
        if (figure == nullptr) continue;
        Entry& entry = crew[count++];
        entry.place = &miner->transform();
        entry.figure = figure;
        Vector3 at = entry.place->position();
        if (OnItsWayIn(*miner)) {
            const MineCell* cell = miner->currentCell;
            if (cell == nullptr && (cell = CellToClaim(*miner, taken, takenCount)) != nullptr)
                taken[takenCount++] = cell;
            if (cell != nullptr) {
                entry.comingIn = true;
                entry.cell = cell->transform().position();
                entry.first =
                    miner->currentCell != nullptr ? miner->movePosition : miner->StandPointBeside(entry.cell);
                at = entry.first;
            }
        }
        entry.at = {at.x, 0, at.z};
        entry.spaced = miner->currentState != MinerState::RUNTOMERGE;
    }

    // From the places alone, so the targets do not chase the figures: each round pushes every pair that is
    // too close apart by half of what is missing, each figure kept within its reach.
    for (int round = 0; round < kRounds; ++round) {
        for (std::size_t i = 0; i < count; ++i) {
            if (!crew[i].spaced) continue;
            for (std::size_t j = i + 1; j < count; ++j) {
                if (!crew[j].spaced) continue;
                const Vector3 apart = (crew[i].at + crew[i].target) - (crew[j].at + crew[j].target);
                const float distance = Length(apart);
                if (distance >= bodyWidth) continue;
                // Two on one spot part along a turn of their own, the same every frame.
                const float turn = 2.39996f * static_cast<float>(i * kMaxMiners + j);
                const Vector3 away =
                    distance > 1e-4f ? apart / distance
                                     : Vector3{engine::portable::Cos(turn), 0, engine::portable::Sin(turn)};
                const Vector3 push = away * ((bodyWidth - distance) / 2);
                crew[i].target = Clamp(crew[i].target + push, maxPush);
                crew[j].target = Clamp(crew[j].target - push, maxPush);
            }
        }
    }

    const float dt = time().deltaTime();
    const float ease = easeTime > 0 && !settle ? 1 - std::exp(-dt / easeTime) : 1;
    for (std::size_t i = 0; i < count; ++i) {
        Entry& entry = crew[i];
        if (entry.comingIn) {
            const Vector3 stand{entry.first.x + entry.target.x, entry.first.y,
                                entry.first.z + entry.target.z};
            const Vector3 look{entry.cell.x - entry.first.x, 0, entry.cell.z - entry.first.z};
            entry.figure->SetLocalPosition(entry.place->InverseTransformPoint(stand));
            entry.figure->SetLocalRotation(engine::Inverse(entry.place->rotation()) *
                                           Quaternion::LookRotation(look, Vector3::up()));
            continue;
        }
        // At its place the miner's own turn is the figure's.
        if (!IsIdentity(entry.figure->localRotation()))
            entry.figure->SetLocalRotation(Quaternion::identity());
        const Vector3 place = entry.place->position();
        const Vector3 drawn = entry.figure->position() - place;
        const Vector3 now{drawn.x, 0, drawn.z};
        const Vector3 gap = entry.target - now;
        if (Length(gap) < 1e-5f) continue;  // already there: nothing moves
        const Vector3 next = Length(gap) < 1e-4f ? entry.target : now + gap * ease;
        // Only the figure's place under the miner changes: its turn is the miner's own.
        entry.figure->SetLocalPosition(entry.place->InverseTransformPoint(place + next));
    }
}
