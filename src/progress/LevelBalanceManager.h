#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "core/UpgradeButtonType.h"
#include "economy/LevelData.h"
#include "economy/ResourceInMergeLevels.h"
#include "economy/SaveObject.h"
#include "economy/StagedSave.h"
#include "engine/Subscription.h"

class Conveyor;
class LevelManager;
class MineCellsHandler;
class MineResourcesHandler;
class MoneyHandler;
class MinersController;

// The progress keeper: six level records (one per mine, one of them current), start-up from the save file
// or fresh, upgrade levels, and saving when the game is paused or closed.
class LevelBalanceManager : public Singleton<LevelBalanceManager> {
  public:
    static constexpr int kPrintedLevels = 14;

    // Scene-configured. A reference left empty leaves that subsystem out of loading and saving.
    Conveyor* conveyor = nullptr;
    LevelManager* levelManager = nullptr;
    MineCellsHandler* cellsHandler = nullptr;
    MineResourcesHandler* resourcesHandler = nullptr;
    MoneyHandler* moneyHandler = nullptr;
    MinersController* minersController = nullptr;

    // Scene values: the longest time away the mine works for, and the least that counts.
    double offlineCapSeconds = 8 * 3600;
    double offlineMinimumSeconds = 60;

    LevelData* currentLevelData = nullptr;  // one of `levels`, chosen at start-up
    std::vector<LevelData> levels;          // mine 1 first; six once started

    int CurrentMergeLevel() const { return currentLevelData->mergeLevel; }
    int CurrentIncomeLevel() const { return currentLevelData->incomeLevel; }
    int CurrentAddMinerLevel() const { return currentLevelData->addMinerLevel; }
    int CurrentMinecartLevel() const { return currentLevelData->trolleyLevel; }
    int CurrentConveyrLevel() const { return currentLevelData->conveyorLevel; }
    int CurrentMineIndex() const { return currentLevelData->mineIndex; }
    int CurrentMinersCount() const { return currentLevelData->minersCount; }

    // Table lookups by upgrade level (from 1). Past the end a table keeps its last value; at an upgrade's
    // top level (UpgradeLimits) its price is unavailable.
    std::int32_t GetMergePrice(int level) const;
    std::int32_t GetAddMinerPrice(int level) const;
    std::int32_t GetIncomPrice(int level) const;
    std::int32_t GetUpgradeTrolleyPrice(int level) const;
    std::int32_t GetUpgradeConveyorPrice(int level) const;
    std::int32_t GetMinecartSize(int level) const;
    std::int32_t GetConveyorSize(int level) const;
    float GetIncomeValue(int level) const;
    ResourceInMergeLevels GetResources(int mergeLevel) const;

    // The same lookups at the current record's levels.
    static std::int32_t MergePrice();
    static std::int32_t AddMinerPrice();
    static std::int32_t IncomePrice();
    static std::int32_t MineCartPrice();
    static std::int32_t ConveyorPrice();
    static std::int32_t MinecartSize();
    static std::int32_t ConveyorCapacity();
    static float IncomeValue();
    // The price of an upgrade kind at the current record's level.
    static std::int32_t PriceOf(UpgradeButtonType type);

    // Announces the five prices (after the merge check) so that the upgrade buttons show them.
    void CastPricesUpgrade() const;
    void UpgradeLevel(UpgradeButtonType type);
    // False when the file could not be written (the previous save is then kept). Complete and on disk
    // when it returns; an autosave under way is finished first.
    bool Save();
    // An autosave a step a frame (StagedSave): Begin takes the game as it is now and starts writing it
    // (false when it could not begin: the reason is logged), StepSave takes the next step without waiting
    // and is true in the call that ends it. Nothing changes the save under way; a later change is in the
    // next one.
    bool BeginSave();
    bool StepSave();
    bool SaveUnderWay() const { return staged_.underWay(); }
    bool LastSaveSucceeded() const { return lastSaveSucceeded_; }
    // The money in the last save that was written.
    std::int32_t LastSavedMoney() const { return lastSavedMoney_; }
    // The game began without a save: a new player, who is shown how to play.
    bool StartedFresh() const { return startedFresh_; }
    void OnHeightChange(float y);
    void OnAddMoney(std::int32_t value);
    // A miner joined for free: counted in the record like a bought one, with the prices announced again.
    void OnFreeHire();

    // A time away from the recorded time of the last save (seconds since 1970; null: none recorded) to
    // `now`, judged as start-up judges a platform's claim (kept as OfflineProgress::LastAway): true when
    // start-up from the save would grant it. Whatever it grants, a clock set back holds the saves' time at
    // the record, and a missing record is written afresh.
    bool JudgeTimeAway(std::optional<double> recorded, double now) const;

    // The five price lists of levels 1 to 14, as logged at start.
    std::vector<std::string> BalanceTablePrintout() const;

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

  private:
    void StartFromSave(const SaveObject& save);
    // The platform's claim of a time away, judged and, when due, granted into the save before it is
    // restored. True when the save changed.
    bool GrantTimeAway(SaveObject& save);
    void StartFresh();
    // The game as it is now, into the current record and a save of all of them.
    SaveObject CollectSave();
    bool BeginSave(bool inBackground);

    // The loaded balance, saved again as it was when the scene gives no wallet to load it into.
    std::optional<std::int32_t> loadedMoney_;
    bool lastSaveSucceeded_ = false;
    std::int32_t lastSavedMoney_ = 0;
    std::int32_t stagedMoney_ = 0;  // the money of the save under way
    StagedSave staged_;
    bool startedFresh_ = false;

    engine::Subscription heightSubscription_;
    engine::Subscription moneySubscription_;
    engine::Subscription freeHireSubscription_;
};
