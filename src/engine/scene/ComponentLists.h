#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/TypeKey.h"

namespace engine {

// The scene's lists of active and enabled components by class, kept by the enable and disable steps, so
// that drawing, physics sync and animation walk what is active without searching or allocating per frame.
// A list asked for the first time is filled from the components active then; from then on joining and
// leaving cost a few stores. A class's list also holds the components of its derived classes.
class ComponentLists {
  public:
    ComponentLists();
    ~ComponentLists();
    ComponentLists(const ComponentLists&) = delete;
    ComponentLists& operator=(const ComponentLists&) = delete;

    template <class T>
    const std::vector<T*>& Of(const std::vector<Component*>& all) {
        static_assert(std::is_base_of_v<Component, T>, "lists hold components");
        const std::size_t key = TypeKeys::Of<T>();
        if (key >= listOfKey_.size()) listOfKey_.resize(TypeKeys::count(), kNone);
        if (listOfKey_[key] == kNone) AddList(key, std::make_unique<TypedList<T>>(), all);
        return static_cast<TypedList<T>&>(*lists_[listOfKey_[key]]).items;
    }

    void Add(Component& c);
    void Remove(Component& c);

  private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    struct List {
        virtual ~List() = default;
        virtual bool Accepts(Component& c) const = 0;
        virtual std::uint32_t Push(Component& c) = 0;
        // Moves the last entry into `position`; returns that entry's component, or null if none moved.
        virtual Component* RemoveAt(std::uint32_t position) = 0;
    };
    template <class T>
    struct TypedList final : List {
        std::vector<T*> items;
        TypedList() { items.reserve(64); }
        bool Accepts(Component& c) const override {
            if constexpr (std::is_same_v<T, Component>) {
                return true;
            } else {
                return dynamic_cast<T*>(&c) != nullptr;
            }
        }
        std::uint32_t Push(Component& c) override {
            items.push_back(static_cast<T*>(&c));  // Accepts said it is one
            return static_cast<std::uint32_t>(items.size() - 1);
        }
        Component* RemoveAt(std::uint32_t position) override {
            items[position] = items.back();
            items.pop_back();
            return position < items.size() ? static_cast<Component*>(items[position]) : nullptr;
        }
    };
    // Which lists the components of one concrete class belong to. Lists are checked against a class when
    // one of its components next joins, so a new list costs one cast per class, not per component.
    struct ClassLists {
        std::vector<std::uint32_t> lists;
        std::size_t checked = 0;  // lists_[0, checked) have been checked
    };

    void AddList(std::size_t key, std::unique_ptr<List> list, const std::vector<Component*>& all);
    ClassLists& ListsOf(Component& c);
    void Join(Component& c, ClassLists& classLists);

    std::vector<std::unique_ptr<List>> lists_;
    std::vector<std::uint32_t> listOfKey_;  // by the listed class's key
    std::vector<ClassLists> byClass_;       // by the concrete class's key
};

}  // namespace engine
