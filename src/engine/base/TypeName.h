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

// The class name without its namespaces ("Scene" for engine::Scene).
std::string ShortTypeName(const std::type_info& type);

template <class T>
std::string ShortTypeName() {
    return ShortTypeName(typeid(T));
}

}  // namespace engine
