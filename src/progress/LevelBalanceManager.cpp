#include "progress/LevelBalanceManager.h"

#include <limits>

#include "core/EventManager.h"
#include "economy/AwayTime.h"
#include "economy/BalanceInspector.h"
#include "economy/CurrentMine.h"
#include "economy/GameSettings.h"
#include "economy/MoneyHandler.h"
#include "economy/SaveClock.h"
#include "economy/SaveManager.h"
#include "economy/SaveTimeFile.h"
#include "economy/TableLookup.h"
#include "economy/UnavailablePrice.h"
#include "economy/UpgradeLimits.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "mine/CameraController.h"
#include "mine/LevelManager.h"
#include "mine/LevelSettings.h"
#include "mine/MineCellsHandler.h"
#include "mine/MineResourcesHandler.h"
#include "miners/MinersController.h"
#include "progress/MineModelReader.h"
#include "progress/OfflineProgress.h"
#include "transport/Conveyor.h"

namespace {
const BalanceInspector& Tables() {
    return BalanceInspector::Instance();
}

// The limits are built anew on each call, so a change of maxMinersCount in the tables takes effect
// at the next price or upgrade.
std::int32_t TopLevel(UpgradeButtonType type) {
    return UpgradeLimits{Tables().maxMinersCount}.TopLevel(type);
}

// One level up, never past the top: a purchase there is refused by its price, and a level never wraps.
void LevelUp(std::int32_t& level, UpgradeButtonType type) {
    if (level < TopLevel(type)) ++level;
}

// The miner count moves by one and never wraps.
void CountStep(std::int32_t& count, std::int32_t delta) {
    // The sum is taken in 64 bits because signed 32-bit overflow is undefined. A count of
    // 2147483647 plus 1 gives 2147483648 here, fails the range test, and the count stays as it
    // was.
    const std::int64_t next = static_cast<std::int64_t>(count) + delta;
    if (next >= std::numeric_limits<std::int32_t>::min() && next <= std::numeric_limits<std::int32_t>::max())
        count = static_cast<std::int32_t>(next);
}
}  // namespace

// Start-up runs in the creation step, before any start step, so every subsystem starts from the record.
// This replaces the base class's registration: the first read of Instance registers this component.
void LevelBalanceManager::Awake() {
    std::optional<SaveObject> save = SaveManager::Load();
    bool granted = false;
    if (save && SaveManager::IsUsableSave(*save)) {
        granted = GrantTimeAway(*save);
        StartFromSave(*save);
    } else {
        OfflineProgress::TakeClaim();  // nothing to grant into: a fresh mine
        OfflineProgress::SetLastGrant(std::nullopt);
        StartFresh();
    }
    // The depth keeper and the camera begin their start steps from the record as start-up left it. Before
    // the grant's save, which reads the camera's height back into the record.
    if (LevelManager::HasInstance()) LevelManager::Instance().LoadHeight(currentLevelData->currentY);
    if (CameraController::HasInstance()) {
        CameraController::Instance().LoadHeight(currentLevelData->cameraPositionY);
    }
    // The record follows the depth from here on, not from this component's start step: a fresh mine's
    // first hire takes the first floor in the roster's start step, which may come first.
    heightSubscription_ = LevelManager::OnChangePosition.Subscribe([this](float y) { OnHeightChange(y); });
    // The grant and the new time of the save are written together, the time first: a game killed between
    // the two loses the grant rather than granting it twice.
    if (granted) {
        SaveClock::Record();
        Save();
    }
}

void LevelBalanceManager::StartFromSave(const SaveObject& save) {
    // Relies on the IsUsableSave check in Awake: the range copied here needs at least kMineCount
    // records in the save.
    levels.assign(save.levels.begin(), save.levels.begin() + SaveObject::kMineCount);
    // Level counts from 1, so mine 3 is levels[2]. The pointer is taken after the assignment,
    // which may have moved the vector's storage.
    currentLevelData = &levels[static_cast<std::size_t>(save.Level - 1)];
    CurrentMine::Set(currentLevelData);
    // Subsystems restore in this order: conveyor stack, loose pieces, depth, wallet, cells, miners.
    if (conveyor != nullptr) conveyor->LoadStackResources(currentLevelData->stackResources);
    if (resourcesHandler != nullptr) resourcesHandler->LoadResources(currentLevelData->dropedResources);
    if (levelManager != nullptr) levelManager->LoadHeight(currentLevelData->currentY);
    if (moneyHandler != nullptr) {
        moneyHandler->LoadMoney(save.Money);
    } else {
        // With no wallet to hold the balance it waits here, and Save writes it back unchanged. A
        // save with 500 in it keeps its 500.
        loadedMoney_ = save.Money;
    }
    if (cellsHandler != nullptr) cellsHandler->LoadMine();
    // Where each loose piece may lie is known once the depth and the cells are back.
    if (resourcesHandler != nullptr) resourcesHandler->SettleRestored();
    if (minersController != nullptr) minersController->LoadMiners(currentLevelData->miners);
}

// Const for this component, but it changes shared state: the last judged time in OfflineProgress
// and, in some cases, the save clock. The clock is settled before the checks for a grant, so a
// missing record is replaced even when nothing is granted.
bool LevelBalanceManager::JudgeTimeAway(std::optional<double> recorded, double now) const {
    const AwayTime away = AwayTime::Judge(recorded, now, offlineCapSeconds, offlineMinimumSeconds);
    // Stored before any return, because GrantTimeAway reads it back once this method answers true.
    OfflineProgress::SetLastAway(away);
    if (!away.moveRecord && recorded) {
        engine::Log::Warning(
            "The clock stands before the last save: no time away is granted, and saves keep "
            "the later time.");
        // With a record of 1000 and a clock reading 900, later saves keep 1000. Writing 900
        // instead would let the stretch from 900 to 1000 be counted again once the clock is put
        // right.
        SaveClock::HoldAt(*recorded);
    }
    if (!away.hadRecord) SaveClock::Record();  // a missing or unreadable time: a fresh one
    // Tested before the settings are loaded, so a launch with nothing to grant doesn't read them.
    if (away.granted <= 0) return false;
    GameSettings settings;
    settings.Load(GameSettings::DefaultPath());
    if (!settings.offlineProgressOn()) {
        engine::Log::Info("Offline progress is off in the settings: no time away is granted.");
        return false;
    }
    return true;
}

bool LevelBalanceManager::GrantTimeAway(SaveObject& save) {
    // Cleared before the checks, so each early return leaves no grant on show from an earlier
    // start.
    OfflineProgress::SetLastGrant(std::nullopt);
    const std::optional<OfflineProgress::Claim> claim = OfflineProgress::TakeClaim();
    // The claim is tested first: without one, no time is judged and the save clock is left alone
    // here.
    if (!claim || !JudgeTimeAway(claim->recorded, claim->now)) return false;
    if (save.Level < 1 || static_cast<std::size_t>(save.Level) > save.levels.size()) return false;
    // Dereferenced without a check because JudgeTimeAway has just stored the value and returned
    // true.
    const AwayTime away = *OfflineProgress::LastAway();
    const LevelData& record = save.levels[static_cast<std::size_t>(save.Level - 1)];
    // The model and the depth rules are arguments, so both are read in full before Apply starts.
    // The scene is still as it stood before StartFromSave; what belongs to the saved mine comes
    // from the record.
    OfflineGrant grant =
        OfflineGrant::Apply(save, ReadMineModel(scene(), record), ReadDepthRules(scene()), away.granted);
    // Apply is told only the granted seconds, so the full absence and whether the cap cut it are
    // filled in afterwards. With the default cap, ten hours away give 36000 here and 28800
    // granted.
    grant.awaySeconds = away.away;
    grant.capped = away.capped;
    engine::Log::Info("Time away " + std::to_string(static_cast<long long>(away.away)) + " s, granted " +
                      std::to_string(static_cast<long long>(away.granted)) + " s: money " +
                      std::to_string(grant.moneyEarned) + ", floors " + std::to_string(grant.floorsDug));
    OfflineProgress::SetLastGrant(grant);
    return true;
}

void LevelBalanceManager::StartFresh() {
    engine::Log::Info("Save not found, create new empty save!");
    startedFresh_ = true;
    levels.clear();
    levels.reserve(SaveObject::kMineCount);
    // Mine numbers start at 1, matching StartFromSave, which subtracts one from the saved Level to
    // find the record.
    for (int index = 1; index <= SaveObject::kMineCount; ++index) {
        levels.emplace_back(
            index, 1, 1, 1, 1, 1, 1, LevelSettings::startCellsY, LevelSettings::startBackgroundY,
            LevelSettings::startForegroundY, LevelSettings::startBackgroundY,
            LevelSettings::startConveyorBucketsY, LevelSettings::startConveyorRailsY,
            LevelSettings::conveyorCheckPositionsY, LevelSettings::startCameraY, 0, std::vector<MinerData>{},
            std::vector<MineCellData>{}, std::vector<MineResourceData>{}, std::vector<MineResourceData>{});
    }
    // Taken once the vector is full, since growth could move the records and leave the pointer
    // dangling. CurrentMine has to be set before the cells handler is asked to load.
    currentLevelData = &levels.front();
    CurrentMine::Set(currentLevelData);
    if (cellsHandler != nullptr) cellsHandler->LoadMine();  // finds no cells: generates the first batch
    // Written after the first cells exist, so the first save already holds them.
    Save();
}

void LevelBalanceManager::Start() {
    CastPricesUpgrade();
    engine::Application::SetTargetFrameRate(60);
    moneySubscription_ =
        MoneyHandler::OnMoneyAdd.Subscribe([this](std::int32_t value) { OnAddMoney(value); });
    freeHireSubscription_ = MinersController::OnFreeHire.Subscribe([this] { OnFreeHire(); });
    for (const std::string& message : BalanceTablePrintout()) engine::Log::Info(message);
}

void LevelBalanceManager::OnDestroy() {
    // Addresses are compared, not contents: if another manager has already put its own record in
    // place, that one must stay. Otherwise the reset keeps CurrentMine from pointing into a
    // destroyed vector.
    if (CurrentMine::HasRecord() && &CurrentMine::Record() == currentLevelData) CurrentMine::Reset();
}

void LevelBalanceManager::OnApplicationPause(bool paused) {
    if (paused) Save();
}

void LevelBalanceManager::OnApplicationQuit() {
    Save();
}

SaveObject LevelBalanceManager::CollectSave() {
    const std::int32_t money =
        moneyHandler == nullptr && loadedMoney_ ? *loadedMoney_ : MoneyHandler::CurrentMoney();
    LevelData& record = *currentLevelData;
    if (cellsHandler != nullptr) record.cells = cellsHandler->GetSellsToSave();
    // The pieces the minecart holds, or has reserved and is still flying in, would be lost with the save,
    // and so would the one flying into a bucket before its payment: they go on top of the stack.
    if (resourcesHandler != nullptr) {
        record.dropedResources = resourcesHandler->GetResourcesToSave(/*reserved=*/conveyor == nullptr);
    }
    if (conveyor != nullptr) {
        record.stackResources = conveyor->GetStackresourcesToSave();
        conveyor->AppendUnpaidResources(record.stackResources);
    }
    if (cellsHandler != nullptr) {
        record.remainingCellsOnFloor = cellsHandler->RemainingCells();
        record.foregroundY = cellsHandler->ForegroundY;
    }
    if (conveyor != nullptr) {
        record.conveyorBucketsPosition = conveyor->droppedResourceParent->position().y;
        record.conveyorRailsPosition = conveyor->startRailY;
        record.conveyorCheckPositionsY = conveyor->positionsParent->position().y;
    }
    // Without a camera following the mine the saved height is kept as it was.
    if (CameraController::HasInstance()) record.cameraPositionY = CameraController::Instance().Y();
    if (levelManager != nullptr) record.currentY = levelManager->currentY;
    // Miners on a merge run are saved as the run will leave them: a restored game has the crew paid for.
    if (minersController != nullptr) record.miners = minersController->GetMinersToSave();
    return SaveObject(levels, currentLevelData->mineIndex, money);
}

bool LevelBalanceManager::Save() {
    if (currentLevelData == nullptr) return false;  // nothing to save before start-up
    if (staged_.underWay()) {
        staged_.Finish();
        lastSaveSucceeded_ = staged_.succeeded();
        if (lastSaveSucceeded_) lastSavedMoney_ = stagedMoney_;
    }
    if (!BeginSave(/*inBackground=*/false)) return false;
    staged_.Finish();
    lastSaveSucceeded_ = staged_.succeeded();
    if (lastSaveSucceeded_) lastSavedMoney_ = stagedMoney_;
    return lastSaveSucceeded_;
}

bool LevelBalanceManager::BeginSave() {
    return BeginSave(/*inBackground=*/true);
}

bool LevelBalanceManager::BeginSave(bool inBackground) {
    if (currentLevelData == nullptr || staged_.underWay()) return false;
    const SaveObject save = CollectSave();
    stagedMoney_ = save.Money;
    // The time of the moment the game was taken, written before the save: see StagedSave.
    if (staged_.Begin(save, SaveClock::TimeOfSave(SaveTimeFile::Now()), SaveClock::Path(), inBackground))
        return true;
    lastSaveSucceeded_ = false;
    return false;
}

bool LevelBalanceManager::StepSave() {
    if (!staged_.Step()) return false;
    lastSaveSucceeded_ = staged_.succeeded();
    if (lastSaveSucceeded_) lastSavedMoney_ = stagedMoney_;
    return true;
}

// Changes the record only: no money is taken and no price is checked here, so the caller has to
// settle the payment.
void LevelBalanceManager::UpgradeLevel(UpgradeButtonType type) {
    LevelData& record = *currentLevelData;
    switch (type) {
        case UpgradeButtonType::ADDMINER:
            LevelUp(record.addMinerLevel, type);
            CountStep(record.minersCount, 1);
            break;
        case UpgradeButtonType::MINECART:
            LevelUp(record.trolleyLevel, type);
            break;
        case UpgradeButtonType::CONVEYOR:
            LevelUp(record.conveyorLevel, type);
            break;
        case UpgradeButtonType::MERGE:
            LevelUp(record.mergeLevel, type);
            // Two miners become one, so a crew of 5 is counted as 4. At the top level LevelUp
            // leaves the level alone, but the count still moves.
            CountStep(record.minersCount, -1);
            break;
        case UpgradeButtonType::INCOME:
            LevelUp(record.incomeLevel, type);
            break;
    }
    // The record is already changed, so these are the prices of the new levels, and they go out
    // before the upgrade event reaches its listeners.
    CastPricesUpgrade();
    EventManager::OnLevelUpgrade.Raise(type);
}

void LevelBalanceManager::OnHeightChange(float y) {
    currentLevelData->currentY = y;
}

void LevelBalanceManager::OnAddMoney(std::int32_t /*value*/) {
    // The amount is ignored: prices depend on levels and crew, and the announcement lets listeners
    // look at them again with the new balance.
    CastPricesUpgrade();
}

void LevelBalanceManager::OnFreeHire() {
    if (currentLevelData == nullptr) return;
    std::int32_t& count = currentLevelData->minersCount;
    // Only the count grows. addMinerLevel stays, so a free hire doesn't move the next one along
    // the price table, though reaching maxMinersCount makes it unavailable.
    if (count < std::numeric_limits<std::int32_t>::max()) ++count;
    CastPricesUpgrade();
}

void LevelBalanceManager::CastPricesUpgrade() const {
    // Runs before the prices are read, because MergePrice asks the same controller whether a merge
    // is possible.
    MinersController::Instance().CheckBrushesMerge();
    auto announce = [](UpgradeButtonType type, std::int32_t price) {
        // A float holds whole numbers exactly only up to 16777216; 16777217 arrives as 16777216.
        // PriceOf returns the integer price.
        EventManager::UpdatePrice.Raise(type, static_cast<float>(price));
    };
    announce(UpgradeButtonType::ADDMINER, AddMinerPrice());
    announce(UpgradeButtonType::MERGE, MergePrice());
    announce(UpgradeButtonType::CONVEYOR, ConveyorPrice());
    announce(UpgradeButtonType::MINECART, MineCartPrice());
    announce(UpgradeButtonType::INCOME, IncomePrice());
}

std::int32_t LevelBalanceManager::GetMergePrice(int level) const {
    // The one price that also depends on the miners present: the same level can change between a
    // price and unavailable as the crew changes.
    if (!MinersController::Instance().CanMerge() || level >= TopLevel(UpgradeButtonType::MERGE))
        return kUnavailablePrice;
    return TableLookup(Tables().mergePrice, level, kUnavailablePrice);
}

std::int32_t LevelBalanceManager::GetAddMinerPrice(int level) const {
    // A full crew blocks hiring whatever the level. The null test lets the table be asked before a
    // record exists.
    if (currentLevelData != nullptr && currentLevelData->minersCount == Tables().maxMinersCount) {
        return kUnavailablePrice;
    }
    if (level >= TopLevel(UpgradeButtonType::ADDMINER)) return kUnavailablePrice;
    return TableLookup(Tables().addMinerPrice, level, kUnavailablePrice);
}

std::int32_t LevelBalanceManager::GetIncomPrice(int level) const {
    // The top level itself has no price, as there is no step beyond it. With a top of 5, level 4
    // still looks up a price and level 5 is unavailable.
    if (level >= TopLevel(UpgradeButtonType::INCOME)) return kUnavailablePrice;
    return TableLookup(Tables().incomePrice, level, kUnavailablePrice);
}

std::int32_t LevelBalanceManager::GetUpgradeTrolleyPrice(int level) const {
    if (level >= TopLevel(UpgradeButtonType::MINECART)) return kUnavailablePrice;
    return TableLookup(Tables().minecartUpgradePrice, level, kUnavailablePrice);
}

std::int32_t LevelBalanceManager::GetUpgradeConveyorPrice(int level) const {
    if (level >= TopLevel(UpgradeButtonType::CONVEYOR)) return kUnavailablePrice;
    return TableLookup(Tables().conveyorUpgradePrice, level, kUnavailablePrice);
}

// Unlike the prices, sizes and values have no top-level test: an upgrade at its top still has an
// effect to report.
std::int32_t LevelBalanceManager::GetMinecartSize(int level) const {
    return Tables().MinecartSize(level);
}

std::int32_t LevelBalanceManager::GetConveyorSize(int level) const {
    return Tables().ConveyorSize(level);
}

float LevelBalanceManager::GetIncomeValue(int level) const {
    return Tables().IncomeValue(level);
}

ResourceInMergeLevels LevelBalanceManager::GetResources(int mergeLevel) const {
    return Tables().Resources(mergeLevel);
}

// This and the static lookups below read the current record without a null check, so they may be
// called only after start-up has chosen one.
std::int32_t LevelBalanceManager::MergePrice() {
    const auto& self = Instance();
    return self.GetMergePrice(self.CurrentMergeLevel());
}
std::int32_t LevelBalanceManager::AddMinerPrice() {
    const auto& self = Instance();
    return self.GetAddMinerPrice(self.CurrentAddMinerLevel());
}
std::int32_t LevelBalanceManager::IncomePrice() {
    const auto& self = Instance();
    return self.GetIncomPrice(self.CurrentIncomeLevel());
}
std::int32_t LevelBalanceManager::MineCartPrice() {
    const auto& self = Instance();
    return self.GetUpgradeTrolleyPrice(self.CurrentMinecartLevel());
}
std::int32_t LevelBalanceManager::ConveyorPrice() {
    const auto& self = Instance();
    return self.GetUpgradeConveyorPrice(self.CurrentConveyrLevel());
}
std::int32_t LevelBalanceManager::MinecartSize() {
    const auto& self = Instance();
    return self.GetMinecartSize(self.CurrentMinecartLevel());
}
std::int32_t LevelBalanceManager::ConveyorCapacity() {
    const auto& self = Instance();
    return self.GetConveyorSize(self.CurrentConveyrLevel());
}
float LevelBalanceManager::IncomeValue() {
    const auto& self = Instance();
    return self.GetIncomeValue(self.CurrentIncomeLevel());
}

std::int32_t LevelBalanceManager::PriceOf(UpgradeButtonType type) {
    switch (type) {
        case UpgradeButtonType::ADDMINER:
            return AddMinerPrice();
        case UpgradeButtonType::MINECART:
            return MineCartPrice();
        case UpgradeButtonType::CONVEYOR:
            return ConveyorPrice();
        case UpgradeButtonType::MERGE:
            return MergePrice();
        case UpgradeButtonType::INCOME:
            return IncomePrice();
    }
    // Reached only by a value outside the five kinds, each of which returns above.
    return kUnavailablePrice;
}

std::vector<std::string> LevelBalanceManager::BalanceTablePrintout() const {
    struct Table {
        const char* heading;
        std::int32_t (LevelBalanceManager::*price)(int) const;
    };
    static constexpr Table kTables[] = {
        {"Minecart prices", &LevelBalanceManager::GetUpgradeTrolleyPrice},
        {"Conveyor prices", &LevelBalanceManager::GetUpgradeConveyorPrice},
        {"Add miner prices", &LevelBalanceManager::GetAddMinerPrice},
        {"Merge prices", &LevelBalanceManager::GetMergePrice},
        {"Income prices", &LevelBalanceManager::GetIncomPrice},
    };
    std::vector<std::string> messages;
    for (const Table& table : kTables) {
        std::string message = table.heading;
        for (int k = 1; k <= kPrintedLevels; ++k) {
            // A level that cannot be bought has no price to show: its marker is no amount of money.
            const std::int32_t price = (this->*table.price)(k);
            message += "Value: " +
                       (price == kUnavailablePrice ? std::string("unavailable") : std::to_string(price)) +
                       " level: " + std::to_string(k) + "\n";
        }
        messages.push_back(std::move(message));
    }
    return messages;
}
