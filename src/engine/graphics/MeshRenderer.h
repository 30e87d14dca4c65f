#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/graphics/Material.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

// The shapes the renderer knows. Each fits the unit cube around the origin ([-0.5, 0.5] on every axis).
enum class MeshKind { Box, Rock, Wheel, PickaxeHead, Cylinder };
inline constexpr std::size_t kMeshKindCount = 5;

// Draws one mesh of a kind in its material's colour at its object's transform. `offset` and `size` place
// and size the mesh inside the object without scaling the object's children (a cell's box, say).
// The renderer draws those in its scene's ActiveComponents<MeshRenderer>(), found by height in its MeshGrid.
class MeshRenderer : public Component {
  public:
    explicit MeshRenderer(MeshKind mesh = MeshKind::Box, MaterialRef material = nullptr);

    MeshKind mesh() const { return mesh_; }
    void SetMesh(MeshKind mesh) { mesh_ = mesh; }
    const MaterialRef& material() const { return material_; }
    void SetMaterial(MaterialRef material) { material_ = std::move(material); }
    // The material's colour, or a neutral grey without one.
    Color color() const;

    Vector3 offset = Vector3::zero();
    Vector3 size = Vector3::one();
    // Below 1 the mesh is drawn see-through, after the solid ones: what lies behind it shows.
    float opacity = 1;
    // False for what only receives shadows where nothing it could shadow is seen (the shaft's rock, the
    // ground): left out of the shadow map, which it would fill.
    bool castsShadows = true;

    // Object to world for the mesh itself: the transform with offset and size applied.
    Matrix4x4 MeshToWorldMatrix() const;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class MeshGrid;
    static constexpr std::int64_t kNoBand = INT64_MIN;

    MeshKind mesh_;
    MaterialRef material_;
    std::int64_t gridBand_ = kNoBand;  // the scene's MeshGrid's band holding it
    std::uint32_t gridSlot_ = 0;
    bool gridPending_ = false;
};

}  // namespace engine
