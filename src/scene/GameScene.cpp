#include "scene/GameScene.h"

#include "core/PoolManager.h"
#include "core/Utilities.h"
#include "economy/BalanceInspector.h"
#include "economy/LevelBalanceManager.h"
#include "economy/MoneyHandler.h"
#include "economy/SpeedsHandler.h"
#include "economy/TapHandler.h"
#include "engine/ui/TextLabel.h"
#include "mine/LevelManager.h"
#include "miners/MinersController.h"
#include "scene/BalanceTables.h"
#include "scene/SpeedTimings.h"

namespace {
// Height of one layer of cells: the value that makes miners, dropped pieces and the merge point meet on
// the floor's top surface.
constexpr float kLayerHeight = 2.42f;
}  // namespace

GameSceneObjects BuildGameScene(engine::Scene& scene) {
    engine::Scene::BuildScope scope(scene);
    GameSceneObjects objects;

    auto& managers = scene.CreateGameObject("Managers");

    auto& utilities = scene.CreateGameObject("Utilities", &managers.transform()).AddComponent<Utilities>();
    utilities.xHexOffset = 1.1f;
    utilities.zHexOffset = 1.1f;
    utilities.yHexOffset = kLayerHeight;

    scene.CreateGameObject("PoolManager", &managers.transform()).AddComponent<PoolManager>();

    auto& balance =
        scene.CreateGameObject("BalanceInspector", &managers.transform()).AddComponent<BalanceInspector>();
    ApplyBalanceTables(balance);

    auto& moneyLabel = scene.CreateGameObject("MoneyText").AddComponent<engine::ui::TextLabel>();
    moneyLabel.SetText("0");
    moneyLabel.rect = {{0.5f, 1}, {0, -70}, {600, 90}};  // along the top
    moneyLabel.fontSize = 72;
    auto& wallet = scene.CreateGameObject("MoneyHandler", &managers.transform()).AddComponent<MoneyHandler>();
    wallet.moneyText = &moneyLabel;
    wallet.currentMoney = 0;

    auto& tap = scene.CreateGameObject("TapHandler", &managers.transform()).AddComponent<TapHandler>();
    auto& speeds =
        scene.CreateGameObject("SpeedsHandler", &managers.transform()).AddComponent<SpeedsHandler>();
    ApplySpeedTimings(speeds, tap);

    auto& depth = scene.CreateGameObject("LevelManager", &managers.transform()).AddComponent<LevelManager>();
    // The roster is not yet wired into loading and saving: until it restores miners, saving it would
    // drop the saved crew.
    scene.CreateGameObject("MinersController").AddComponent<MinersController>();

    auto& progress = scene.CreateGameObject("LevelBalanceManager").AddComponent<LevelBalanceManager>();
    progress.levelManager = &depth;
    progress.moneyHandler = &wallet;
    progress.resourcesInMerge = ResourcesInMergeTable();

    objects.progress = &progress;
    objects.wallet = &wallet;
    return objects;
}
