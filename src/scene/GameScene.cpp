/*
 * Assembles the whole game in one scene and wires its parts together. Shared settings come first
 * (materials, pools, balance tables, speeds), then the panel, mine, transport, surroundings and
 * crew, and last the LevelBalanceManager, which needs pointers to most of them. The order follows
 * those needs: a part is built before the first line that reads its pointer. The returned struct
 * only points to components, which belong to the scene.
 */
#include "scene/GameScene.h"

#include "core/PoolManager.h"
#include "core/Utilities.h"
#include "economy/BalanceInspector.h"
#include "economy/MoneyHandler.h"
#include "economy/SpeedsHandler.h"
#include "economy/TapHandler.h"
#include "mine/LevelManager.h"
#include "progress/LevelBalanceManager.h"
#include "progress/StageWatch.h"
#include "scene/BalanceTables.h"
#include "scene/MinerScene.h"
#include "scene/PanelScene.h"
#include "scene/SpeedTimings.h"
#include "scene/TransportScene.h"

GameSceneObjects BuildGameScene(engine::Scene& scene) {
    // Opened before the first object, so that no creation step runs on a half-wired manager;
    // fields may therefore be set in any order up to the return.
    engine::Scene::BuildScope scope(scene);
    GameSceneObjects objects;

    auto& managers = scene.CreateGameObject("Managers");

    auto& utilities = scene.CreateGameObject("Utilities", &managers.transform()).AddComponent<Utilities>();
    utilities.xHexOffset = 1.1f;
    utilities.zHexOffset = 1.1f;
    utilities.yHexOffset = mine_scene::kLayerHeight;
    const mine_scene::Materials materials = mine_scene::MakeMaterials();
    utilities.baseCellMaterial = materials.dirt;
    utilities.highlightedCellMaterial = materials.floor;
    utilities.resourceMaterial = materials.pieces[0];
    // Dirt and grass share the first piece material; stone and coal have their own.
    utilities.resourceDirt = materials.pieces[0];
    utilities.resourceGrass = materials.pieces[0];
    utilities.resourceStone = materials.pieces[1];
    utilities.resourceCoal = materials.pieces[2];

    auto& pools = scene.CreateGameObject("PoolManager", &managers.transform()).AddComponent<PoolManager>();
    // This assignment replaces the whole list, so the transport's pools have to be appended after
    // it.
    pools._pools = mine_scene::PoolSettings(materials);
    // Made once and used three times: for the pools here, the transport and the surroundings.
    const transport_scene::Materials transportMaterials = transport_scene::MakeMaterials();
    for (PoolSetting& setting : transport_scene::PoolSettings(transportMaterials))
        pools._pools.push_back(std::move(setting));

    auto& balance =
        scene.CreateGameObject("BalanceInspector", &managers.transform()).AddComponent<BalanceInspector>();
    ApplyBalanceTables(balance);
    // ApplyBalanceTables does not fill this table, so it is set separately.
    balance.resourcesInMerge = ResourcesInMergeTable();

    // Built ahead of the wallet, which writes the balance to the panel's money label.
    objects.panel = panel_scene::Build(scene);
    auto& wallet = scene.CreateGameObject("MoneyHandler", &managers.transform()).AddComponent<MoneyHandler>();
    wallet.moneyText = objects.panel.moneyLabel;
    wallet.currentMoney = 0;

    auto& tap = scene.CreateGameObject("TapHandler", &managers.transform()).AddComponent<TapHandler>();
    auto& speeds =
        scene.CreateGameObject("SpeedsHandler", &managers.transform()).AddComponent<SpeedsHandler>();
    // Takes both handlers, so the tap handler and the speeds handler must exist by now.
    ApplySpeedTimings(speeds, tap);

    auto& depth = scene.CreateGameObject("LevelManager", &managers.transform()).AddComponent<LevelManager>();
    objects.mine = mine_scene::Build(scene);
    objects.transport = transport_scene::Build(scene, transportMaterials);
    objects.conveyor = objects.transport.conveyor;
    // Takes the finished mine, so it cannot move above mine_scene::Build.
    objects.surroundings = surroundings_scene::Build(scene, objects.mine, transportMaterials);
    objects.roster = miner_scene::Build(scene).roster;
    // The stage watch was made with the panel, before the mine and the conveyor existed, so its
    // links are filled in only here.
    objects.panel.stageWatch->resources = objects.mine.resources;
    objects.panel.stageWatch->conveyor = objects.conveyor;

    auto& progress = scene.CreateGameObject("LevelBalanceManager").AddComponent<LevelBalanceManager>();
    // These links must name the same instances that go into `objects`; a second wallet or depth
    // keeper would split the game's state.
    progress.conveyor = objects.conveyor;
    progress.levelManager = &depth;
    progress.cellsHandler = objects.mine.cells;
    progress.resourcesHandler = objects.mine.resources;
    progress.moneyHandler = &wallet;
    progress.minersController = objects.roster;

    objects.progress = &progress;
    objects.wallet = &wallet;
    objects.depth = &depth;
    objects.tap = &tap;
    return objects;
}
