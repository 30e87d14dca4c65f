#include "miners/CrewSpacing.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/math/PortableMath.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "miners/CharacterPoser.h"
#include "miners/Miner.h"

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

}  // namespace

Transform* CrewSpacing::FigureOf(const Miner& miner) {
    const auto* poser = miner.gameObject().GetComponent<CharacterPoser>();
    if (poser == nullptr || poser->parts.body == nullptr) return nullptr;
    Transform* figure = poser->parts.body->parent();
    return figure != &miner.transform() && figure != nullptr && figure->parent() == &miner.transform()
               ? figure
               : nullptr;
}

void CrewSpacing::LateUpdate() {
    struct Entry {
        Transform* place = nullptr;
        Transform* figure = nullptr;
        Vector3 at{};      // the miner's place across the ground
        Vector3 target{};  // where its figure should stand off it
        bool spaced = false;
    };
    std::array<Entry, kMaxMiners> crew{};
    std::size_t count = 0;
    for (Miner* miner : scene().ActiveComponents<Miner>()) {
        if (count == crew.size()) break;
        Transform* figure = FigureOf(*miner);
        if (figure == nullptr) continue;
        Entry& entry = crew[count++];
        entry.place = &miner->transform();
        entry.figure = figure;
        const Vector3 at = entry.place->position();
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
    const float ease = easeTime > 0 ? 1 - std::exp(-dt / easeTime) : 1;
    for (std::size_t i = 0; i < count; ++i) {
        Entry& entry = crew[i];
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
