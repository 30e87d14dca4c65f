// Every mesh kind fits the unit cube and faces outwards with clockwise front faces.
#include <gtest/gtest.h>

#include <cmath>

#include "render/Meshes.h"

namespace {

using engine::MeshKind;
using engine::Vector3;

TEST(Meshes, EveryKindFitsTheUnitCubeAndFacesOutwards) {
    for (MeshKind kind :
         {MeshKind::Box, MeshKind::Rock, MeshKind::Wheel, MeshKind::PickaxeHead, MeshKind::Cylinder}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const render::MeshData mesh = render::BuildMesh(kind);
        ASSERT_FALSE(mesh.indices.empty());
        ASSERT_EQ(mesh.indices.size() % 3, 0u);
        Vector3 centre{};
        for (const auto& v : mesh.vertices) {
            EXPECT_LE(std::fabs(v.position.x), 0.5f + 1e-5f);
            EXPECT_LE(std::fabs(v.position.y), 0.5f + 1e-5f);
            EXPECT_LE(std::fabs(v.position.z), 0.5f + 1e-5f);
            EXPECT_NEAR(v.normal.Magnitude(), 1, 1e-4f);
            centre += v.position;
        }
        centre = centre / static_cast<float>(mesh.vertices.size());
        for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
            const Vector3 a = mesh.vertices[mesh.indices[i]].position;
            const Vector3 b = mesh.vertices[mesh.indices[i + 1]].position;
            const Vector3 c = mesh.vertices[mesh.indices[i + 2]].position;
            const Vector3 winding = Cross(b - a, c - a);
            // In the left-handed frame this cross product points to the side the triangle is clockwise
            // from: that side must be the normal's.
            EXPECT_GT(Dot(winding, mesh.vertices[mesh.indices[i]].normal), 0) << "triangle " << i / 3;
        }
        if (kind != MeshKind::PickaxeHead) {
            // Convex shapes: every face looks away from the middle.
            for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
                const auto& v = mesh.vertices[mesh.indices[i]];
                EXPECT_GE(Dot(v.normal, v.position - centre), -1e-4f);
            }
        }
    }
}

TEST(Meshes, TheBottomIsDarkerThanTheTop) {
    const render::MeshData box = render::BuildMesh(MeshKind::Box);
    for (const auto& v : box.vertices) {
        if (v.position.y > 0.4f) {
            EXPECT_FLOAT_EQ(v.occlusion, 1);
        }
        if (v.position.y < -0.4f) {
            EXPECT_LT(v.occlusion, 0.8f);
        }
    }
}

}  // namespace
