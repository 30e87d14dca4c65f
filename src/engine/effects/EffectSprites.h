#pragma once

#include <array>
#include <cstdint>

#include "engine/graphics/Material.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

// A fixed pool of short-lived glyph sprites that the renderer draws over the world: dust, chips, rings,
// coins. A sprite lives in the world (projected each frame) or on the canvas, moves on its own (a velocity
// under gravity, or an eased flight to a target), grows or shrinks and fades out. Visual only: nothing in
// the game reads it. A spawn with the pool full takes the oldest sprite.
class EffectSprites : public Component {
  public:
    static constexpr int kMaxSprites = 96;

    enum class Space { World, Canvas };
    struct Sprite {
        Space space = Space::World;
        std::uint32_t glyph = 0x25CF;  // the code point drawn, centred on the position
        Vector3 position;              // world units, or canvas units (x, y)
        Vector3 velocity;              // per second
        float gravity = 0;             // downwards, per second squared
        bool toTarget = false;         // eases from position to target instead of moving by velocity
        Vector3 target;
        float startTime = 0;
        float duration = 0.5f;
        float startSize = 20, endSize = 20;  // canvas units
        Color color{1, 1, 1, 1};
        float fadeFrom = 0.4f;  // share of the life after which it fades out
        bool live = false;
    };
    struct Sample {
        Vector3 position;
        float size = 0;
        float alpha = 0;
    };

    // The slot to fill, already live and started now: a free one, or the oldest.
    Sprite& Spawn();
    Sample SampleAt(const Sprite& sprite, float now) const;
    const std::array<Sprite, kMaxSprites>& sprites() const { return sprites_; }
    int liveCount() const { return live_; }

  protected:
    void Update() override;
    void OnDisable() override;

  private:
    std::array<Sprite, kMaxSprites> sprites_{};
    int live_ = 0;
};

}  // namespace engine
