#include "miners/MinersController.h"

#include <algorithm>

#include "economy/BalanceInspector.h"
#include "engine/base/Log.h"
#include "engine/platform/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "mine/MineCellsHandler.h"
#include "miners/CharacterPoser.h"

void MinersController::Start() {
    if (!isLoaded) AddMiner();  // a new game starts with one miner
}

void MinersController::Update() {
    // Development shortcut: a free hire. The progress keeper counts the miner as it counts a bought one, so
    // that the hire price sees the real crew and says MAX at the limit; the wallet and the hire level stay
    // as they were.
    if (!input().GetKeyDown(engine::Key::A) || !AddMiner()) return;
    if (OnFreeHire.listenerCount() > 0) OnFreeHire.Raise();
}

Miner* MinersController::Create(engine::Vector3 position) {
    engine::GameObject& object = scene().Instantiate(minerPrefab, position, engine::Quaternion::identity());
    Miner* miner = object.GetComponent<Miner>();
    if (miner == nullptr) {
        engine::Log::Error("The miner template '" + minerPrefab.name + "' has no Miner.");
        scene().Destroy(object);
        return nullptr;
    }
    miner->listener = this;
    if (!posesShown) {
        if (auto* poser = object.GetComponent<CharacterPoser>()) poser->shown = false;
    }
    return miner;
}

void MinersController::DestroySingleton() {
    // The crew may outlive its roster by a frame: nobody is told any more.
    for (const engine::ObjectRef<Miner>& miner : miners)
        if (miner) miner->listener = nullptr;
    for (const engine::ObjectRef<Miner>& keeper : runningKeepers_)
        if (keeper) keeper->listener = nullptr;
}

void MinersController::LoadMiners(const std::vector<MinerData>& data) {
    // A record without miners is a new game's first save, written before its first miner was hired (the
    // game was killed before it could save again): it starts like a new game, with one miner, or the
    // mine could never earn the price of a hire.
    isLoaded = !data.empty();
    if (!minerPrefab) return;
    for (const MinerData& saved : data) {
        const engine::Vector3 position = MineCellsHandler::Instance().GetRandomCellPosition();
        Miner* miner = Create(position);
        if (miner == nullptr) return;
        miner->LoadLevel(saved.level);
        miner->transform().SetPosition(position);
        miners.emplace_back(miner);
    }
}

std::vector<MinerData> MinersController::CrewAtStart(const std::vector<MinerData>& saved) const {
    if (!minerPrefab) return {};
    if (!saved.empty()) return saved;
    // The start step's hire, into a crew of nobody (CanHire before anyone is restored).
    if (BalanceInspector::Instance().maxMinersCount <= 0) return {};
    return {MinerData(Miner::kHireLevel)};
}

bool MinersController::CanHire() const {
    // A keeper on its merge run comes back: it counts.
    const auto crew = static_cast<long long>(miners.size() + runningKeepers_.size());
    return crew < BalanceInspector::Instance().maxMinersCount && static_cast<bool>(minerPrefab);
}

bool MinersController::AddMiner() {
    if (!CanHire()) return false;
    Miner* miner = Create(MineCellsHandler::Instance().GetRandomCellPosition());
    if (miner == nullptr) return false;
    miners.emplace_back(miner);
    return true;
}

void MinersController::OnMergeRunEnded(Miner& keeper) {
    std::erase(runningKeepers_, engine::ObjectRef<Miner>(keeper));
    miners.emplace_back(keeper);
    CheckBrushesMerge();
}

bool MinersController::LowestMergeableLevel(int& level) const {
    bool found = false;
    bool belowTop = false;  // some mergeable level is not the top one
    for (std::size_t i = 0; i < miners.size(); ++i) {
        const Miner* a = miners[i].get();
        if (a == nullptr) continue;
        for (std::size_t j = 0; j < miners.size(); ++j) {
            const Miner* b = miners[j].get();
            if (j == i || b == nullptr || b->level != a->level) continue;
            if (!found || a->level < level) level = a->level;
            found = true;
            if (a->level != Miner::kTopLevel) belowTop = true;
            break;
        }
    }
    return found && belowTop;
}

bool MinersController::CanMerge() const {
    int level = 0;
    return LowestMergeableLevel(level);
}

Miner* MinersController::TakeFirstOfLevel(int level) {
    for (auto it = miners.begin(); it != miners.end(); ++it) {
        Miner* miner = it->get();
        if (miner != nullptr && miner->level == level) {
            miners.erase(it);
            return miner;
        }
    }
    return nullptr;
}

void MinersController::MergeMiners() {
    int level = 0;
    if (!LowestMergeableLevel(level)) return;
    Miner* keeper = TakeFirstOfLevel(level);
    Miner* consumed = TakeFirstOfLevel(level);
    const engine::Vector3 meeting =
        mergePosition != nullptr ? mergePosition->position() : engine::Vector3::zero();
    runningKeepers_.emplace_back(keeper);
    keeper->StartMerge(meeting, true);
    consumed->StartMerge(meeting, false);
}

std::vector<MinerData> MinersController::GetMinersToSave() const {
    std::vector<MinerData> saved;
    saved.reserve(miners.size() + runningKeepers_.size());
    for (const engine::ObjectRef<Miner>& miner : miners) {
        if (miner) saved.emplace_back(miner->level);
    }
    for (const engine::ObjectRef<Miner>& keeper : runningKeepers_) {
        if (keeper) saved.emplace_back(keeper->level + 1);
    }
    return saved;
}

int MinersController::CrewSize() const {
    int size = 0;
    for (const engine::ObjectRef<Miner>& miner : miners) size += miner ? 1 : 0;
    for (const engine::ObjectRef<Miner>& keeper : runningKeepers_) size += keeper ? 1 : 0;
    return size;
}
