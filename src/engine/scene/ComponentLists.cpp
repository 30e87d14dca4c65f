#include "engine/scene/ComponentLists.h"

namespace engine {

ComponentLists::ComponentLists() {
    lists_.reserve(32);
}

ComponentLists::~ComponentLists() = default;

ComponentLists::ClassLists& ComponentLists::ListsOf(Component& c) {
    if (c.typeKey_ >= byClass_.size()) byClass_.resize(TypeKeys::count());
    ClassLists& classLists = byClass_[c.typeKey_];
    // The cast answers for the whole class, so any of its components may stand for it.
    for (; classLists.checked < lists_.size(); ++classLists.checked) {
        if (lists_[classLists.checked]->Accepts(c))
            classLists.lists.push_back(static_cast<std::uint32_t>(classLists.checked));
    }
    return classLists;
}

// Puts the component in the lists of its class it is not yet in (all of them when it just became live).
void ComponentLists::Join(Component& c, ClassLists& classLists) {
    while (c.listPositions_.size() < classLists.lists.size()) {
        const std::uint32_t list = classLists.lists[c.listPositions_.size()];
        c.listPositions_.push_back(lists_[list]->Push(c));
    }
}

void ComponentLists::Add(Component& c) {
    c.listPositions_.clear();
    Join(c, ListsOf(c));
}

void ComponentLists::Remove(Component& c) {
    const ClassLists& classLists = byClass_[c.typeKey_];
    for (std::size_t k = 0; k < c.listPositions_.size(); ++k) {
        const std::uint32_t list = classLists.lists[k];
        const std::uint32_t position = c.listPositions_[k];
        Component* moved = lists_[list]->RemoveAt(position);
        if (moved == nullptr) continue;
        // The entry that took its place records where it now sits.
        const ClassLists& movedLists = byClass_[moved->typeKey_];
        for (std::size_t j = 0; j < moved->listPositions_.size(); ++j) {
            if (movedLists.lists[j] == list) {
                moved->listPositions_[j] = position;
                break;
            }
        }
    }
    c.listPositions_.clear();  // keeps its capacity for the next time it joins
}

void ComponentLists::AddList(std::size_t key, std::unique_ptr<List> list,
                             const std::vector<Component*>& all) {
    listOfKey_[key] = static_cast<std::uint32_t>(lists_.size());
    lists_.push_back(std::move(list));
    for (Component* c : all) {
        if (c->live_) Join(*c, ListsOf(*c));
    }
}

}  // namespace engine
