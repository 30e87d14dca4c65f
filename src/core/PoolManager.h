#pragma once

#include <map>
#include <memory>
#include <vector>

#include "core/IPoolObj.h"
#include "core/PoolSetting.h"
#include "core/Singleton.h"
#include "engine/base/ObjectPool.h"

// The registry of object pools, one per kind. Objects made in numbers are taken from and returned to
// their pool instead of being created and destroyed per use.
class PoolManager : public Singleton<PoolManager> {
  public:
    std::vector<PoolSetting> _pools;  // scene-configured, in the order the pools are built

    // An active object of that kind, or null when the kind has no pool.
    static IPoolObj* TakeFromPool(PoolTag tag) { return Instance().OnTakeFromPool(tag); }
    // The caller must not use the object afterwards.
    static void ReturnedToPool(IPoolObj* obj) { Instance().OnReturnedToPool(obj); }

    IPoolObj* OnTakeFromPool(PoolTag tag);
    void OnReturnedToPool(IPoolObj* obj);

    void InitializationSingleton() override;
    void DestroySingleton() override {}
    void CreatePool();

    // Inactive objects kept for a kind (0 without a pool).
    std::size_t InactiveCount(PoolTag tag) const;

  private:
    std::map<PoolTag, std::unique_ptr<engine::ObjectPool<PooledItem>>> _poolDictinaty;
};
