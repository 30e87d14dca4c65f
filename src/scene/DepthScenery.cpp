/*
 * Moves a fixed set of rock bands down with the camera rig and dresses each band for the layer it
 * now stands beside. LateUpdate works out the top layer from the rig's height and calls Place only
 * when that layer changes, while FadeSky runs every time because the colour follows the rig
 * smoothly. Looks depend on the layer number alone, through StratumOf and Hash01, so going back up
 * restores the same rock.
 */
#include "scene/DepthScenery.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {
// A number in [0, 1) that a layer and a slot always give: the stones of a layer lie where they lay before.
float Hash01(int layer, int slot) {
    std::uint32_t h =
        static_cast<std::uint32_t>(layer) * 0x9E3779B1u ^ static_cast<std::uint32_t>(slot) * 0x85EBCA77u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    // Only the top 24 bits are kept: a float holds them exactly, so the result cannot round up to
    // 1.
    return static_cast<float>(h >> 8) / static_cast<float>(1u << 24);
}

engine::Color Mix(engine::Color a, engine::Color b, float t) {
    if (t <= 0) return a;
    if (t >= 1) return b;
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}
}  // namespace

// Needs at least one entry in `stones`. With 6 strata, 10 floors each and 4 repeated, layer 75
// falls in stratum 7, past the end, and becomes 6 - 4 + (7 - 6) % 4 = 3; strata 2 to 5 go round
// from there.
int DepthScenery::StratumOf(int layer) const {
    const int count = static_cast<int>(stones.size());
    const int stratum = layer / std::max(1, floorsPerStratum);
    if (stratum < count) return stratum;
    const int repeated = std::clamp(repeatedStrata, 1, count);
    return count - repeated + (stratum - count) % repeated;
}

void DepthScenery::Start() {
    // No layer is -1, so the call below is sure to place the bands.
    first_ = -1;
    LateUpdate();
}

void DepthScenery::LateUpdate() {
    if (follow == nullptr || bandsParent == nullptr) return;
    // The first layer whose top lies at least reachAbove over the rig, and never one above the surface.
    const float above = (surfaceY - follow->position().y - reachAbove) / layerHeight;
    // With the default sizes and the rig at -30, 19.57 / 2.42 is 8.09, so layer 8 comes first, its
    // top 12.21 above the rig.
    const int first = std::max(0, static_cast<int>(std::floor(above)));
    if (first != first_) Place(first);
    FadeSky();
}

void DepthScenery::Place(int firstLayer) {
    first_ = firstLayer;
    bandsParent->SetPosition({0, surfaceY - static_cast<float>(firstLayer) * layerHeight, 0});
    for (std::size_t j = 0; j < bands.size(); ++j) {
        const int layer = firstLayer + static_cast<int>(j);
        const int stratum = StratumOf(layer);
        Band& band = bands[j];
        // Layer 23 at 10 floors a stratum takes entry 2 * 2 + 1 = 5, so `rock` must hold two
        // entries for each stratum.
        const engine::MaterialRef& face = rock[static_cast<std::size_t>(2 * stratum + (layer & 1))];
        for (engine::MeshRenderer* part : band.rock) part->SetMaterial(face);
        for (std::size_t s = 0; s < band.stones.size(); ++s) {
            Stone& stone = band.stones[s];
            // Four numbers per stone, three for its place and one for its size, so no two stones
            // of a layer share any.
            const int slot = 4 * static_cast<int>(s);
            const engine::Vector3 t{Hash01(layer, slot), Hash01(layer, slot + 1), Hash01(layer, slot + 2)};
            const float size = stone.minSize + (stone.maxSize - stone.minSize) * Hash01(layer, slot + 3);
            engine::Transform& at = stone.mesh->transform();
            at.SetLocalPosition({stone.low.x + (stone.high.x - stone.low.x) * t.x,
                                 stone.low.y + (stone.high.y - stone.low.y) * t.y,
                                 stone.low.z + (stone.high.z - stone.low.z) * t.z});
            at.SetLocalScale({size, size * 0.8f, size});
            stone.mesh->SetMaterial(stones[static_cast<std::size_t>(stratum)]);
        }
    }
}

void DepthScenery::FadeSky() {
    if (camera == nullptr) return;
    // `follow` was checked by LateUpdate. With the fade from 8 to 16, a rig 12 under the surface
    // gives t = 0.5; the two ends must differ.
    const float under = surfaceY - follow->position().y;
    const float t = std::clamp((under - skyFadeStart) / (skyFadeEnd - skyFadeStart), 0.0f, 1.0f);
    camera->backgroundColor = Mix(sky, pit, t);
}
