/*
 * Plays a fresh game for a few steps in the scratch folder, notes where its floor and cells lie,
 * and lets it quit. The save is then read back and its loose pieces are replaced by generated ones
 * placed from those noted positions. The random generator has a fixed seed, so the same count asks
 * for the same layout.
 */
#include "PackedSave.h"

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "economy/SaveManager.h"
#include "engine/base/ClassState.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/Scene.h"
#include "mine/LevelManager.h"
#include "mine/MineCell.h"
#include "mine/MineCellsHandler.h"
#include "mine/Resource.h"
#include "scene/GameScene.h"

namespace {
constexpr float kLayer = 2.42f;
constexpr float kHalfCell = 0.55f;

struct Mine {
    float floorTop = 0;
    std::vector<engine::Vector3> cells;  // bottom faces of the floor's cells and the layer under them
};

// Uniform in [lo, hi) from the generator's raw bits, the same on every library.
float Uniform(std::mt19937& rng, float lo, float hi) {
    // The shift keeps 24 of the 32 bits, which a float holds exactly, and 16777216 is 2^24: a raw
    // 0x80000000 becomes 8388608, so 0.5, halfway from lo to hi.
    return lo + (hi - lo) * static_cast<float>(rng() >> 8) / 16777216.0f;
}
}  // namespace

SaveObject PackedSave(int pieces, const std::filesystem::path& scratch) {
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    // Still set to scratch on return, so a caller that saves elsewhere must set the path again.
    engine::Application::SetPersistentDataPath(scratch.string());
    engine::LogCapture quiet;
    engine::ResetClassState();
    // Holds plain copies, as the scene and its cells are gone by the time the pieces are placed.
    Mine mine;
    {
        auto scene = std::make_unique<engine::Scene>(1);
        GameSceneObjects objects = BuildGameScene(*scene);
        scene->Step(1.0f / 60);
        objects.mine.cells->GetMineCell({0, 0, 0});  // takes the first floor
        for (int i = 0; i < 10; ++i) scene->Step(1.0f / 60);
        mine.floorTop = LevelManager::CurrentY();
        for (const MineCell* cell : objects.mine.cells->currentFloorCells)
            mine.cells.push_back(cell->transform().position());
        for (std::size_t i = 0; i < MineCellsHandler::kFloorCells; ++i)
            mine.cells.push_back(objects.mine.cells->cells[i]->transform().position());
        // Must come before the load below; the folder was emptied first, so no older save can be
        // picked up.
        scene->SendApplicationQuit();
    }
    engine::ResetClassState();
    SaveObject save = *SaveManager::Load();
    // Level counts from 1, the list from 0.
    LevelData& level = save.levels[static_cast<std::size_t>(save.Level - 1)];
    level.dropedResources.clear();
    std::mt19937 rng(20240611u);
    const PoolTag kinds[] = {PoolTag::Resource, PoolTag::Resource2, PoolTag::Resource3};
    const float lo = Resource::kDropMin + 0.2f;
    const float hi = Resource::kDropMax - 0.2f;
    constexpr int kSpots = 8;
    constexpr int kPiles = 5;
    engine::Vector3 spots[kSpots];
    // Braces evaluate left to right, so x is drawn before z on every compiler.
    for (engine::Vector3& s : spots) s = {Uniform(rng, lo, hi), mine.floorTop, Uniform(rng, lo, hi)};
    engine::Vector3 piles[kPiles];
    for (engine::Vector3& p : piles) p = {Uniform(rng, lo, hi), mine.floorTop, Uniform(rng, lo, hi)};
    for (int i = 0; i < pieces; ++i) {
        engine::Vector3 at;
        // The remainder picks the placement, the quotient the place within it: pieces 0 and 24
        // both get spot 0 and coincide.
        switch (i % 3) {
            case 0:  // on one of a few spots, exactly
                at = spots[(i / 3) % kSpots];
                break;
            case 1: {  // inside a cell of the floor or of the layer under it
                const engine::Vector3 cell = mine.cells[static_cast<std::size_t>(i / 3) % mine.cells.size()];
                // Stays within 0.44 of the cell's centre line, and 0.1 to 2.02 above its bottom
                // face.
                at = {cell.x + Uniform(rng, -kHalfCell, kHalfCell) * 0.8f,
                      cell.y + Uniform(rng, 0.1f, kLayer - 0.4f),
                      cell.z + Uniform(rng, -kHalfCell, kHalfCell) * 0.8f};
                break;
            }
            default: {  // in a heap over the floor, from lying on it to two units up
                const engine::Vector3 pile = piles[(i / 3) % kPiles];
                at = {pile.x + Uniform(rng, -0.8f, 0.8f), mine.floorTop + Uniform(rng, 0.0f, 2.0f),
                      pile.z + Uniform(rng, -0.8f, 0.8f)};
                break;
            }
        }
        level.dropedResources.push_back({at.x, at.y, at.z, kinds[i % 3]});
    }
    return save;
}
