#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "economy/SpeedsHandler.h"
#include "engine/animation/Animator.h"
#include "miners/Miner.h"
#include "miners/MinersController.h"
#include "support/MineWorld.h"

// The assembled game with the miners' roster. A fresh game without its first miner, where tests place
// miners themselves (BuildWithFloor), or a restored game with a saved crew (StartWithCrew).
class CrewWorld : public MineWorld {
  protected:
    // A fresh mine whose first floor is taken (as the first hire takes it), with nobody on it.
    void BuildWithFloor() {
        Build();
        cells().GetRandomCellPosition();
    }

    // A game saved with this crew (and as many miners in the record), restored without a frame run.
    void StartWithCrew(const std::vector<int>& levels) {
        WithCrew();
        Build();
        scene().SendApplicationQuit();
        SaveObject save = *SaveManager::Load();
        LevelData& record = save.levels[static_cast<std::size_t>(save.Level - 1)];
        record.miners.clear();
        for (int level : levels) record.miners.emplace_back(level);
        record.minersCount = static_cast<std::int32_t>(levels.size());
        ASSERT_TRUE(SaveManager::Save(save));
        StartOver(/*start=*/false);
    }

    // A miner from the scene's template, standing at `position`, not in the roster but reporting to it as the
    // roster's own hires do.
    Miner& Place(engine::Vector3 position) {
        engine::GameObject& object =
            scene().Instantiate(roster().minerPrefab, position, engine::Quaternion::identity());
        Miner& miner = *object.GetComponent<Miner>();
        miner.listener = &roster();
        return miner;
    }
    // The same, joining the roster as a hire does.
    Miner& Hire(engine::Vector3 position) {
        Miner& miner = Place(position);
        roster().miners.emplace_back(&miner);
        return miner;
    }

    // The floor cell at world x and z, or null.
    MineCell* FloorCell(float x, float z) {
        for (MineCell* cell : cells().currentFloorCells) {
            const engine::Vector3 p = cell->transform().position();
            if (std::abs(p.x - x) < 1e-3f && std::abs(p.z - z) < 1e-3f) return cell;
        }
        return nullptr;
    }

    // Frames until `done` holds (checked after each frame); false if it never did within `limit` frames.
    template <class Done>
    bool FramesUntil(Done done, float dt = 1.0f / 60.0f, int limit = 100000) {
        for (int i = 0; i < limit; ++i) {
            Frame(dt);
            if (done()) return true;
        }
        return false;
    }

    std::vector<int> Levels() {
        std::vector<int> levels;
        for (const auto& miner : roster().miners) levels.push_back(miner->level);
        return levels;
    }

    SpeedsHandler& speeds() { return SpeedsHandler::Instance(); }
};

// Which of a miner's pickaxes and models are shown.
struct MinerLook {
    std::vector<int> pickaxes;  // indexes of the active ones
    std::vector<int> models;
    bool gloves = false;

    explicit MinerLook(const Miner& miner) {
        for (std::size_t i = 0; i < miner.pickaxes.size(); ++i)
            if (miner.pickaxes[i]->activeSelf()) pickaxes.push_back(static_cast<int>(i));
        for (std::size_t i = 0; i < miner.models.size(); ++i)
            if (miner.models[i]->activeSelf()) models.push_back(static_cast<int>(i));
        gloves = miner.glove1->activeSelf() && miner.glove2->activeSelf();
        EXPECT_EQ(miner.glove1->activeSelf(), miner.glove2->activeSelf()) << "gloves come in pairs";
    }
};
