#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/PoolManager.h"
#include "core/Utilities.h"
#include "economy/BalanceInspector.h"
#include "economy/SaveManager.h"
#include "engine/base/ClassState.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/Scene.h"
#include "mine/CameraController.h"
#include "mine/Generator.h"
#include "mine/LevelManager.h"
#include "mine/MineCell.h"
#include "mine/MineCellsHandler.h"
#include "mine/MineResourcesHandler.h"
#include "mine/Resource.h"
#include "mine/ResourceParabola.h"
#include "miners/MinersController.h"
#include "progress/LevelBalanceManager.h"
#include "scene/GameScene.h"
#include "support/TempDir.h"
#include "transport/Minecart.h"

// The assembled game scene with the mine in it, in a data folder of its own. Build() runs the start-up
// (fresh, or from whatever save the test wrote first) and the start steps; Restart() quits, which saves,
// and starts again from that save in a new world; StartOver() starts again without saving. The roster
// hires no first miner unless WithCrew() was called, so that tests of the mine dig it by hand.
class MineWorld : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::ResetClassState();
        engine::Application::SetPersistentDataPath(dataDir_.path().string());
        scene_ = std::make_unique<engine::Scene>(7);
    }
    void TearDown() override {
        // A piece's hand-off refused in play is a fault of the road, whatever the test looks at (a test
        // that provokes one on purpose catches the log itself).
        for (const std::string& message : quiet_.Messages(engine::LogLevel::Error)) {
            if (message.rfind("refused hand-off", 0) == 0) ADD_FAILURE() << message;
        }
        scene_.reset();
        engine::ResetClassState();
    }

    // Without `start` the world is as the start-up left it, before any frame (and any physics step).
    void Build(bool start = true) {
        objects_ = BuildGameScene(*scene_);
        if (!crew_) objects_.roster->isLoaded = true;
        BeforeStart();
        if (start) Frame();  // start steps: depth and camera take their heights from the record
    }
    // Quits (which saves) and starts again from that save.
    void Restart(bool start = true) {
        scene_->SendApplicationQuit();
        StartOver(start);
    }
    // Leaves this world without saving and starts again from whatever save there is.
    void StartOver(bool start = true) {
        scene_.reset();
        engine::ResetClassState();
        scene_ = std::make_unique<engine::Scene>(11);
        Build(start);
    }
    void Frame(float dt = 1.0f / 60.0f) { scene_->Step(dt); }
    // Runs after the scene is built, before its start steps read the balance: fixtures whose tests are
    // written around numbers of their own set them here, so that tuning the game does not change them.
    virtual void BeforeStart() {}
    // A new game then starts with its first miner, as in play.
    void WithCrew() { crew_ = true; }
    // The minecart stands still and takes nothing: for tests that watch the mine's own pieces.
    void ParkMinecart() { objects_.transport.minecart->SetEnabled(false); }

    engine::Scene& scene() { return *scene_; }
    const GameSceneObjects& objects() const { return objects_; }
    Generator& generator() { return *objects_.mine.generator; }
    MineCellsHandler& cells() { return *objects_.mine.cells; }
    MineResourcesHandler& pieces() { return *objects_.mine.resources; }
    CameraController& cameraRig() { return *objects_.mine.cameraRig; }
    LevelManager& depth() { return *objects_.depth; }
    LevelBalanceManager& progress() { return *objects_.progress; }
    MinersController& roster() { return *objects_.roster; }
    LevelData& record() { return *objects_.progress->currentLevelData; }
    float h() const { return Utilities::HexOffsetY(); }

    // n floor changes as miners cause them: every cell of the floor is claimed, then one more request.
    void TakeFloors(int n) {
        for (int i = 0; i < n; ++i) {
            for (MineCell* cell : cells().currentFloorCells) cell->isUsed = true;
            cells().GetMineCell({0, 0, 0});
        }
    }

    // Breaks every cell of the floor, then takes the next one, as miners digging it out would.
    void DigFloors(int n) {
        for (int i = 0; i < n; ++i) {
            const std::vector<MineCell*> floor = cells().currentFloorCells;
            for (MineCell* cell : floor) cell->Destruct();
            cells().GetMineCell({0, 0, 0});
        }
    }

    // Lets every flying piece land.
    void LandPieces() {
        for (int i = 0; i < 60; ++i) Frame(0.05f);
    }

    std::filesystem::path SavePath() const { return dataDir_.path() / "SaveData" / "GameSave.comp3"; }

  private:
    engine::LogCapture quiet_;  // the start-up's printout; a test's own capture sees what it logs
    TempDir dataDir_;
    std::unique_ptr<engine::Scene> scene_;
    GameSceneObjects objects_;
    bool crew_ = false;
};
