#pragma once

#include <functional>
#include <string>

namespace engine {

class GameObject;

// What copies are made from: a name and a function that gives a new object its components, fields and
// children. Every copy runs the function again, so copies share nothing.
struct ObjectTemplate {
    std::string name;
    std::function<void(GameObject&)> build;

    explicit operator bool() const { return static_cast<bool>(build); }
};

}  // namespace engine
