#include "render/Meshes.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/math/Mathf.h"

namespace render {
namespace {
using engine::Vector3;

// Occlusion falls towards the bottom of the mesh: stacked shapes get a dark seam where they meet.
float HeightOcclusion(float y) {
    return 0.68f + 0.32f * engine::Clamp01(y + 0.5f);
}

class Builder {
  public:
    explicit Builder(MeshData& mesh) : mesh_(mesh) {}

    // Winds the triangle so that it faces `outward` (clockwise seen from that side).
    void Triangle(Vector3 a, Vector3 b, Vector3 c, Vector3 outward, bool smooth = false, Vector3 na = {},
                  Vector3 nb = {}, Vector3 nc = {}) {
        Vector3 n = Cross(b - a, c - a).Normalized();
        // Seen from the side the usual cross product points to, a triangle in a left-handed frame turns
        // clockwise: order the corners so that side is outside.
        if (Dot(n, outward) < 0) {
            std::swap(b, c);
            std::swap(nb, nc);
            n = -n;
        }
        const Vector3 face = n;
        const auto base = static_cast<std::uint16_t>(mesh_.vertices.size());
        mesh_.vertices.push_back({a, smooth ? na : face, HeightOcclusion(a.y)});
        mesh_.vertices.push_back({b, smooth ? nb : face, HeightOcclusion(b.y)});
        mesh_.vertices.push_back({c, smooth ? nc : face, HeightOcclusion(c.y)});
        mesh_.indices.insert(mesh_.indices.end(), {base, static_cast<std::uint16_t>(base + 1),
                                                   static_cast<std::uint16_t>(base + 2)});
    }
    void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 outward) {
        Triangle(a, b, c, outward);
        Triangle(a, c, d, outward);
    }

  private:
    MeshData& mesh_;
};

void BuildBox(Builder& b) {
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.0f, 1.0f}) {
            auto corner = [&](float u, float v) {
                float p[3];
                p[axis] = sign * h;
                p[(axis + 1) % 3] = u;
                p[(axis + 2) % 3] = v;
                return Vector3{p[0], p[1], p[2]};
            };
            float n[3] = {0, 0, 0};
            n[axis] = sign;
            b.Quad(corner(-h, -h), corner(h, -h), corner(h, h), corner(-h, h), {n[0], n[1], n[2]});
        }
    }
}

// A round prism along y (`axis` 1) or x (`axis` 0), radius 0.5, length 1, smooth sides and flat caps.
void BuildCylinder(Builder& b, int segments, int axis) {
    auto place = [axis](float along, float u, float v) {
        return axis == 1 ? Vector3{u, along, v} : Vector3{along, u, v};
    };
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2 * engine::kPi * static_cast<float>(i) / static_cast<float>(segments);
        const float a1 = 2 * engine::kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
        const float u0 = 0.5f * std::cos(a0), v0 = 0.5f * std::sin(a0);
        const float u1 = 0.5f * std::cos(a1), v1 = 0.5f * std::sin(a1);
        const Vector3 n0 = place(0, u0 * 2, v0 * 2), n1 = place(0, u1 * 2, v1 * 2);
        const Vector3 p00 = place(-0.5f, u0, v0), p01 = place(0.5f, u0, v0);
        const Vector3 p10 = place(-0.5f, u1, v1), p11 = place(0.5f, u1, v1);
        b.Triangle(p00, p10, p11, n0 + n1, true, n0, n1, n1);
        b.Triangle(p00, p11, p01, n0 + n1, true, n0, n1, n0);
        for (float end : {-0.5f, 0.5f}) {
            const Vector3 out = place(end, 0, 0);
            b.Triangle(place(end, 0, 0), place(end, u0, v0), place(end, u1, v1), out);
        }
    }
}

// An icosahedron with its corners pushed in and out by fixed amounts: a chunk of rock or ore.
void BuildRock(Builder& b) {
    const float t = (1 + std::sqrt(5.0f)) / 2;
    std::array<Vector3, 12> v = {{{-1, t, 0},
                                  {1, t, 0},
                                  {-1, -t, 0},
                                  {1, -t, 0},
                                  {0, -1, t},
                                  {0, 1, t},
                                  {0, -1, -t},
                                  {0, 1, -t},
                                  {t, 0, -1},
                                  {t, 0, 1},
                                  {-t, 0, -1},
                                  {-t, 0, 1}}};
    const std::array<float, 12> bumps = {0.92f, 1.0f,  0.85f, 0.97f, 1.0f,  0.88f,
                                         0.95f, 0.83f, 1.0f,  0.9f,  0.86f, 1.0f};
    float largest = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        v[i] = v[i].Normalized() * bumps[i];
        v[i].y *= 0.8f;  // a little flatter than wide, so it lies on a face
        largest = std::max({largest, std::fabs(v[i].x), std::fabs(v[i].y), std::fabs(v[i].z)});
    }
    for (Vector3& p : v) p = p * (0.5f / largest);
    static constexpr int faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                         {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                         {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                         {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    for (const auto& f : faces) {
        const Vector3 a = v[f[0]], bb = v[f[1]], c = v[f[2]];
        b.Triangle(a, bb, c, (a + bb + c) / 3);
    }
}

// A curved double-pointed head along x, bowed upwards, with a square socket in the middle.
void BuildPickaxeHead(Builder& b) {
    constexpr int kSegments = 8;
    std::array<Vector3, kSegments + 1> centre;
    std::array<float, kSegments + 1> half;  // half the thickness of the cross-section
    for (int i = 0; i <= kSegments; ++i) {
        const float s = static_cast<float>(i) / kSegments * 2 - 1;  // -1 .. 1 along the head
        centre[static_cast<std::size_t>(i)] = {0.5f * s, 0.22f - 0.5f * s * s, 0};
        half[static_cast<std::size_t>(i)] = 0.02f + 0.16f * (1 - s * s);
    }
    for (int i = 0; i < kSegments; ++i) {
        const auto i0 = static_cast<std::size_t>(i), i1 = i0 + 1;
        const Vector3 c0 = centre[i0], c1 = centre[i1];
        const float h0 = half[i0], h1 = half[i1];
        // Cross-section: a square of height 2h in y and depth 2h*0.8 in z.
        auto corner = [](Vector3 c, float h, float sy, float sz) {
            return c + Vector3{0, sy * h, sz * h * 0.8f};
        };
        const float signs[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
        for (int k = 0; k < 4; ++k) {
            const auto* s0 = signs[k];
            const auto* s1 = signs[(k + 1) % 4];
            const Vector3 out{0, s0[0] + s1[0], s0[1] + s1[1]};
            b.Quad(corner(c0, h0, s0[0], s0[1]), corner(c1, h1, s0[0], s0[1]), corner(c1, h1, s1[0], s1[1]),
                   corner(c0, h0, s1[0], s1[1]), out);
        }
    }
    // Socket: a small box on top of the middle, where the handle goes in.
    const float sx = 0.09f, sz = 0.12f, y0 = 0.2f, y1 = 0.5f;
    const Vector3 p[8] = {{-sx, y0, -sz}, {sx, y0, -sz}, {sx, y1, -sz}, {-sx, y1, -sz},
                          {-sx, y0, sz},  {sx, y0, sz},  {sx, y1, sz},  {-sx, y1, sz}};
    b.Quad(p[0], p[1], p[2], p[3], {0, 0, -1});
    b.Quad(p[4], p[5], p[6], p[7], {0, 0, 1});
    b.Quad(p[0], p[4], p[7], p[3], {-1, 0, 0});
    b.Quad(p[1], p[5], p[6], p[2], {1, 0, 0});
    b.Quad(p[3], p[2], p[6], p[7], {0, 1, 0});
}

}  // namespace

MeshData BuildMesh(engine::MeshKind kind) {
    MeshData mesh;
    Builder b(mesh);
    switch (kind) {
        case engine::MeshKind::Box:
            BuildBox(b);
            break;
        case engine::MeshKind::Rock:
            BuildRock(b);
            break;
        case engine::MeshKind::Wheel:
            BuildCylinder(b, 16, 0);
            break;
        case engine::MeshKind::PickaxeHead:
            BuildPickaxeHead(b);
            break;
        case engine::MeshKind::Cylinder:
            BuildCylinder(b, 12, 1);
            break;
    }
    return mesh;
}

}  // namespace render
