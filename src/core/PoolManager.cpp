/*
 * Builds one object pool per tag from the configured settings and routes takes and returns to it
 * by tag. The pools' create, take, return and destroy steps are callbacks into PoolSetting, which
 * switches the objects on and off. InitializationSingleton has to build the pools before anything
 * can be taken.
 */
#include "core/PoolManager.h"

#include <memory>

#include "engine/base/Log.h"

void PoolManager::InitializationSingleton() {
    _poolDictinaty.clear();
    CreatePool();
}

void PoolManager::CreatePool() {
    for (const PoolSetting& setting : _pools) {
        // Each pool keeps its own copy of its setting, so later edits of _pools cannot pull it away.
        auto s = std::make_shared<const PoolSetting>(setting);
        engine::ObjectPool<PooledItem>::Actions actions{
            [s] { return s->CreatePooledItem(); },
            [s](const PooledItem& item) { s->OnTakeFromPool(item); },
            [s](const PooledItem& item) { s->OnReturnedToPool(item); },
            [s](const PooledItem& item) { s->OnDestroyPoolObject(item); },
            [](const PooledItem& item) { return item.alive(); },
        };
        // A negative int cast to size_t would become a huge number, so -1 gives 0 here.
        auto capacity = static_cast<std::size_t>(setting.Size > 0 ? setting.Size : 0);
        auto maxSize = static_cast<std::size_t>(setting.MaxSize > 0 ? setting.MaxSize : 0);
        auto pool = std::make_unique<engine::ObjectPool<PooledItem>>(actions, capacity, maxSize);
        if (setting.Prewarm > 0) pool->Fill(static_cast<std::size_t>(setting.Prewarm));
        // Two settings with one tag leave only the later pool, since the assignment replaces the
        // earlier.
        _poolDictinaty[setting.Tag] = std::move(pool);
    }
}

IPoolObj* PoolManager::OnTakeFromPool(PoolTag tag) {
    auto it = _poolDictinaty.find(tag);
    if (it == _poolDictinaty.end()) {
        engine::Log::Error("PoolObject, take, not have tag:" + PoolTagName(tag) + "!");
        return nullptr;
    }
    // Can be null here too, when the template held no pooled component.
    return it->second->Take().object;
}

void PoolManager::OnReturnedToPool(IPoolObj* obj) {
    if (obj == nullptr) return;
    auto it = _poolDictinaty.find(obj->Tag());
    if (it == _poolDictinaty.end()) {
        engine::Log::Error("PoolObject, returned, not have tag:" + PoolTagName(obj->Tag()) + "!");
        return;
    }
    // IPoolObj does not derive from Component, so reaching the weak handle takes a cross-cast.
    auto* component = dynamic_cast<engine::Component*>(obj);
    it->second->Return(
        {obj, component != nullptr ? component->weak_from_this() : std::weak_ptr<engine::Component>{}});
}

std::size_t PoolManager::InactiveCount(PoolTag tag) const {
    auto it = _poolDictinaty.find(tag);
    return it == _poolDictinaty.end() ? 0 : it->second->inactiveCount();
}
