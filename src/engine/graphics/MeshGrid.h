#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/math/Vector3.h"

namespace engine {

class MeshRenderer;
class Scene;
class Transform;
struct Frustum;

// The scene's active mesh renderers sorted into horizontal bands by height, so that drawing visits only the
// bands the camera can see (a deep mine holds a hundred thousand cells, nearly all far below the view).
// It learns of renderers joining and leaving from their enable and disable steps, and of moves from the
// transforms, which report each change of their own; a frame re-bands only what moved since the last one.
// A renderer's offset and size are its own: set them before it is first drawn.
class MeshGrid {
  public:
    static constexpr float kBandHeight = 4.0f;

    explicit MeshGrid(Scene& scene);
    MeshGrid(const MeshGrid&) = delete;
    MeshGrid& operator=(const MeshGrid&) = delete;

    void Added(MeshRenderer& renderer);
    void Removed(MeshRenderer& renderer);
    void Moved(Transform& transform);
    // Drops the moved transforms that are about to be freed.
    void ForgetDestroyed();

    // Brings the bands up to date, then calls visit(renderer) for every renderer in a band that may meet the
    // view, band by band from the lowest.
    template <class Visit>
    void ForEachInView(const Frustum& frustum, Visit&& visit) {
        Refresh();
        for (Band& band : bands_) {
            if (band.members.empty() || !MayMeet(band, frustum)) continue;
            for (MeshRenderer* r : band.members) visit(*r);
        }
    }
    std::size_t size() const { return count_; }

  private:
    struct Band {
        std::int64_t key = 0;  // covers heights [key, key + 1) * kBandHeight
        std::vector<MeshRenderer*> members;
        Vector3 min, max;  // holds every member's bounding sphere as it was placed
    };

    void Refresh();
    void Place(MeshRenderer& renderer);
    void Unplace(MeshRenderer& renderer);
    void RebandSubtree(Transform& transform);
    static void Grow(Band& band, Vector3 centre, float radius);
    static bool MayMeet(const Band& band, const Frustum& frustum);

    Scene& scene_;
    Band& BandAt(std::int64_t key);

    std::vector<Band> bands_;  // by key, lowest first; a band once made stays (empty ones cost a skip)
    std::size_t count_ = 0;
    std::vector<MeshRenderer*> pending_;  // joined since the last refresh, not yet placed
    std::vector<Transform*> moved_;       // moved since the last refresh
    std::uint32_t round_ = 1;             // which refresh the moves are noted for
};

}  // namespace engine
