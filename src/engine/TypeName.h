#pragma once

#include <string>
#include <typeinfo>

namespace engine {

// The readable name of a class, as written in the source ("MoneyHandler", "engine::Scene").
std::string TypeName(const std::type_info& type);

template <class T>
std::string TypeName() {
    return TypeName(typeid(T));
}

}  // namespace engine
