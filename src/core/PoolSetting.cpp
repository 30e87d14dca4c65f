/*
 * Makes, switches and destroys the objects of one pool, as the callbacks PoolManager hands to it.
 * Each item pairs a raw interface pointer with a weak handle. The handle tells whether the pointer
 * may still be followed.
 */
#include "core/PoolSetting.h"

#include "engine/base/Log.h"
#include "engine/scene/Scene.h"

PooledItem PoolSetting::CreatePooledItem() const {
    engine::Scene& scene = engine::Scene::Current();
    engine::GameObject& object =
        scene.Instantiate(Prefab, engine::Vector3{0, -999, 0}, engine::Quaternion::identity());
    auto* poolObj = object.GetComponentInChildren<IPoolObj>();
    if (poolObj == nullptr) {
        engine::Log::Error("Pool " + PoolTagName(Tag) + " template has no pooled component!");
        scene.Destroy(object);
        // The empty item never counts as alive, as its object is null.
        return {};
    }
    auto* component = dynamic_cast<engine::Component*>(poolObj);
    return {poolObj, component != nullptr ? component->weak_from_this() : std::weak_ptr<engine::Component>{}};
}

void PoolSetting::OnTakeFromPool(const PooledItem& item) const {
    if (item.object == nullptr) return;  // the template had no pooled component (already logged)
    item.object->GetSceneObject().SetActive(true);
    item.object->OnTakeFromPool();
}

void PoolSetting::OnReturnedToPool(const PooledItem& item) const {
    item.object->GetSceneObject().SetActive(false);
    item.object->OnReturnedToPool();
}

void PoolSetting::OnDestroyPoolObject(const PooledItem& item) const {
    // alive() tests the handle before following the pointer, so an object already destroyed is
    // only logged.
    if (!item.alive()) {
        engine::Log::Warning("Pool " + PoolTagName(Tag) + " destroy null obj!");
        return;
    }
    engine::Scene::Current().Destroy(item.object->GetSceneObject());
}
