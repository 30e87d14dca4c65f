#pragma once

#include <memory>
#include <string>
#include <utility>

namespace engine {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

// How a mesh is drawn: for now a name and a colour.
struct Material {
    std::string name;
    Color color;
};

using MaterialRef = std::shared_ptr<Material>;

inline MaterialRef NewMaterial(std::string name, Color color) {
    return std::make_shared<Material>(Material{std::move(name), color});
}

}  // namespace engine
