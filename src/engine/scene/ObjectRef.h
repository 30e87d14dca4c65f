#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

class Component;
class GameObject;

// A weak reference to a scene object or a component: it reads as null once its target is freed, which is at
// the end of the frame in which it was destroyed (until then the target is still there, and
// IsBeingDestroyed() tells that it is going). Hold one instead of a raw pointer to anything that can be
// destroyed, such as a miner that a merge consumes.
template <class T>
class ObjectRef {
  public:
    ObjectRef() = default;
    ObjectRef(std::nullptr_t) {}  // NOLINT: reads like a pointer
    ObjectRef(T* target) {        // NOLINT: reads like a pointer
        if (target != nullptr) Bind(*target);
    }
    ObjectRef(T& target) { Bind(target); }  // NOLINT: reads like a pointer

    // The target, or null once it is gone.
    T* get() const { return life_.expired() ? nullptr : target_; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    void reset() { *this = ObjectRef(); }

    // Same target, alive or not.
    friend bool operator==(const ObjectRef& a, const ObjectRef& b) { return a.get() == b.get(); }
    friend bool operator==(const ObjectRef& a, const T* b) { return a.get() == b; }

  private:
    void Bind(T& target) {
        static_assert(std::is_base_of_v<Component, T> || std::is_base_of_v<GameObject, T>,
                      "ObjectRef refers to scene objects and components");
        target_ = &target;
        life_ = target.weak_from_this();
    }

    T* target_ = nullptr;
    std::weak_ptr<const void> life_;
};

}  // namespace engine
