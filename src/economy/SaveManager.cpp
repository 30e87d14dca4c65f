#include "economy/SaveManager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "economy/CellLimits.h"
#include "economy/GameSettings.h"
#include "economy/PieceLimits.h"
#include "economy/SaveObjectCodec.h"
#include "economy/SaveTimeFile.h"
#include "economy/StagedSave.h"
#include "economy/UpgradeLimits.h"
#include "engine/Application.h"
#include "engine/ClassRegistry.h"
#include "engine/ClassState.h"
#include "engine/Log.h"
#include "engine/platform/Files.h"

namespace files = engine::files;

namespace {
// A save larger than six mines at every limit take is not read into memory: each cell and piece takes 39
// bytes as saves are written (its reference, its record, its kind's), and a megabyte covers the rest.
// Reading a file goes through its records before any count in it is judged, so this bounds what a
// hostile file can make the reader allocate.
constexpr std::uintmax_t kPieceBytes = 39;
constexpr std::uintmax_t kMaxSaveBytes =
    SaveObject::kMineCount * (CellLimits::kMaxCells + PieceLimits::kMaxLoose + PieceLimits::kMaxStacked) *
        kPieceBytes +
    1024u * 1024u;

// Why this session does not write the save. A save that is there but could not be read, or an unreadable one
// that could not be set aside, must not be overwritten by a later save; another copy of the game holds the
// folder's lock and does the saving; a path too long to open can hold no file at all.
enum class Blocked { No, SaveKept, OtherCopy, PathTooLong };

// One game's saving, kept in its registry: a game on another folder in the same process blocks, locks and
// tells on its own. The lock goes with the game.
struct SavingState {
    Blocked blocked = Blocked::No;
    // The lock beside the save, held from the first load or save on while this copy runs.
    int lock = -1;
    std::string lockPath;
    std::string notice;
    std::uint64_t noticeCount = 0;
    // The last failed save's error as logged: an autosave every few seconds on a full disk tells it once,
    // and again only when it changes or after saving has worked in between.
    std::string lastSaveError;

    SavingState() = default;
    SavingState(const SavingState&) = delete;
    SavingState& operator=(const SavingState&) = delete;
    ~SavingState() { files::Unlock(lock); }
};

SavingState& State() {
    return engine::ClassRegistry::Current().Slot<SavingState>();
}

void LogSaveError(std::string message) {
    if (message == State().lastSaveError) return;
    engine::Log::Error(message);
    State().lastSaveError = std::move(message);
}

void Notify(std::string line) {
    State().notice = std::move(line);
    ++State().noticeCount;
}

void BlockSaving(const std::string& path, const std::string& why) {
    State().blocked = Blocked::SaveKept;
    Notify("Save could not be read: it is kept, not saved over.");
    engine::Log::Error("Filed to load save file!");
    engine::Log::Error("The save file " + path + " could not be read (" + why +
                       "); it is left in place and this session will not save over it.");
}

constexpr const char* kLongPathNotice = "Cannot save: the save folder's path is too long.";

std::string LongPathText(const std::string& path) {
    return "the save file's path is too long for this system to open (" + std::to_string(path.size()) +
           " characters)";
}

// No file can be there: nothing was lost, and nothing can be saved until the game runs from a shorter folder.
void BlockForLongPath(const std::string& path) {
    State().blocked = Blocked::PathTooLong;
    Notify(kLongPathNotice);
    engine::Log::Error("Cannot save: " + LongPathText(path) +
                       "; this session plays on without saving. Use a data folder with a shorter path.");
}

constexpr const char* kOtherCopyNotice = "Not saving: another copy of the game is using this save.";

void ReleaseLock() {
    files::Unlock(State().lock);
    State().lock = -1;
    State().lockPath.clear();
}

// A copy killed while it wrote leaves its temporary file behind, as large as what it wrote. Only the copy
// that holds the lock clears them (no other copy writes the save meanwhile), and only those of processes
// that no longer run.
void RemoveStaleTemporaryFiles() {
    int removed = 0;
    for (const std::string& path :
         {SaveManager::GetFullPath(), SaveTimeFile::DefaultPath(), GameSettings::DefaultPath()})
        removed += files::RemoveStaleTemporaryFiles(path);
    if (removed > 0)
        engine::Log::Info("Removed " + std::to_string(removed) +
                          " temporary files left by writes that were cut short.");
}

// One copy of the game saves into a folder at a time: the first to take the lock beside the save. False
// when another copy holds it; then this one plays on and never writes. A lock that cannot be made at all
// (a read-only folder) only costs telling a second copy apart.
bool HoldLock(const std::string& lockPath) {
    if (State().lock >= 0 && State().lockPath == lockPath) return true;
    ReleaseLock();
    files::LockResult lock = files::TryLock(lockPath);
    switch (lock.status) {
        case files::LockStatus::Held:
            State().lock = lock.handle;
            State().lockPath = lockPath;
            RemoveStaleTemporaryFiles();
            return true;
        case files::LockStatus::HeldByAnother:
            State().blocked = Blocked::OtherCopy;
            Notify(kOtherCopyNotice);
            engine::Log::Error("Another copy of the game is running on this save (it holds " + lockPath +
                               "): this copy plays on but does not save.");
            return false;
        case files::LockStatus::NameTooLong:
            return true;  // the save's own path is longer still: reading or writing it tells
        case files::LockStatus::Failed:
            break;
    }
    engine::Log::Warning("Could not take the lock " + lockPath + " (" + lock.error +
                         "); another copy of the game on this folder would not be noticed.");
    return true;
}

// What a failed save leaves, in the log's words and the player's: an earlier save, none, or (when even
// that cannot be told) no claim.
std::string KeptText(std::optional<bool> saveThere) {
    if (!saveThere) return ".";
    return *saveThere ? "; the previous save is kept." : "; there is no earlier save.";
}
std::string FailedNotice(std::optional<bool> saveThere) {
    if (!saveThere) return "Could not save.";
    return *saveThere ? "Could not save: your last save is kept." : "Could not save: nothing has been saved.";
}
}  // namespace

std::string SaveManager::GetDirectoryPath() {
    return engine::Application::PersistentDataPath() + "/" + directory;
}

std::string SaveManager::LockPath() {
    return GetDirectoryPath() + "/" + lockFileName;
}

std::string SaveManager::GetFullPath() {
    return engine::Application::PersistentDataPath() + "/" + directory + "/" + fileName;
}

bool SaveManager::DirectoryExists() {
    return files::IsFolder(GetDirectoryPath());
}

bool SaveManager::SaveExists() {
    std::string error;
    return files::Exists(GetFullPath(), error).value_or(false);
}

bool SaveManager::Save(const SaveObject& so) {
    StagedSave save;
    return save.Begin(so, std::nullopt, {}, /*inBackground=*/false) && save.Finish();
}

bool SaveManager::PrepareWrite(const SaveObject& so, std::vector<std::uint8_t>& bytes,
                               std::optional<bool>& saveThere) {
    const std::string path = GetFullPath();
    // Why saving is blocked went to the log when it was found: each skipped save only tells the player.
    switch (State().blocked) {
        case Blocked::No:
            break;
        case Blocked::SaveKept:
            Notify("Not saved: your old save is kept as it was.");
            return false;
        case Blocked::OtherCopy:
            Notify(kOtherCopyNotice);
            return false;
        case Blocked::PathTooLong:
            Notify(kLongPathNotice);
            return false;
    }
    std::string error;
    files::Failure failure = files::Failure::Other;
    if (!files::CreateFolders(GetDirectoryPath(), error, &failure)) {
        if (failure == files::Failure::NameTooLong) {
            BlockForLongPath(path);
            return false;
        }
        // No folder, so no save in it.
        LogSaveError("Could not create the save folder " + GetDirectoryPath() + ": " + error +
                     KeptText(false));
        Notify(FailedNotice(false));
        return false;
    }
    if (!HoldLock(LockPath())) return false;
    std::string unknown;
    saveThere = files::Exists(path, unknown);
    try {
        bytes = save_codec::Encode(so);
    } catch (const std::exception& e) {
        LogSaveError(std::string("Could not encode the save: ") + e.what() + KeptText(saveThere));
        Notify(FailedNotice(saveThere));
        return false;
    }
    return true;
}

void SaveManager::WriteFailed(const std::string& error, files::Failure failure,
                              std::optional<bool> saveThere) {
    const std::string path = GetFullPath();
    if (failure == files::Failure::NameTooLong) {
        BlockForLongPath(path);
        return;
    }
    LogSaveError("Could not write the save file " + path + ": " + error + KeptText(saveThere));
    Notify(FailedNotice(saveThere));
}

void SaveManager::WriteSucceeded() {
    if (!State().lastSaveError.empty()) {
        engine::Log::Info("The save file " + GetFullPath() + " is written again.");
        State().lastSaveError.clear();
    }
}

std::optional<SaveObject> SaveManager::Load() {
    const std::string path = GetFullPath();
    // Before reading: a copy that does not save must not set the other's file aside either. Without the
    // folder there is no save, and the first save takes the lock.
    if (DirectoryExists()) HoldLock(LockPath());
    files::ReadResult read = files::ReadWholeFile(path, kMaxSaveBytes);
    std::string error = read.error;
    switch (read.status) {
        case files::ReadStatus::NotFound:
            return std::nullopt;
        case files::ReadStatus::NameTooLong:
            BlockForLongPath(path);
            return std::nullopt;
        case files::ReadStatus::Failed:
            // The player's progress may be perfectly good: only bytes we have read can be judged.
            BlockSaving(path, read.error);
            return std::nullopt;
        case files::ReadStatus::NotAFile:
        case files::ReadStatus::TooLarge:
            break;
        case files::ReadStatus::Ok: {
            save_codec::DecodeResult result = save_codec::Decode(read.bytes);
            if (!result.save) {
                error = result.error;
                break;
            }
            MendSave(*result.save);
            if (IsUsableSave(*result.save, &error)) return std::move(result.save);
            break;
        }
    }
    engine::Log::Error("Filed to load save file!");
    engine::Log::Error("The save file " + path + " is unreadable (" + error + ").");
    SetAsideUnreadable(path);
    return std::nullopt;
}

void SaveManager::SetAsideUnreadable(const std::string& path) {
    if (State().blocked == Blocked::OtherCopy) {
        engine::Log::Error(
            "The unreadable save file is left in place for the copy of the game that holds it.");
        return;
    }
    std::string error;
    bool vanished = false;
    const auto aside = files::RenameAside(path, files::UnreadableAsideName(path), error, vanished);
    if (aside) {
        engine::Log::Warning("The unreadable save file was kept as " + *aside + "; a new game starts.");
        Notify("Save unreadable: kept aside, a new game started.");
        return;
    }
    if (vanished) return;  // it went away meanwhile: nothing left to protect
    State().blocked = Blocked::SaveKept;
    Notify("Save unreadable and left in place: it is not saved over.");
    engine::Log::Error("The unreadable save file could not be set aside (" + error +
                       "); it is left in place and this session will not save over it.");
}

namespace {
// How far the values of a save may lie. Across (x, z) a mine stays within a few units of its shaft.
// Down, play moves the depth a floor at a time, by 2.42 at most, and that step no longer moves a float
// beyond 2^26 (6.7e7): no game takes its depth past that, however long it plays (the fastest crew measured
// digs 250 floors, 607 units, an hour: 5.3e6 in a year of play day and night). Every other height and
// position play writes lies within 11,000 of the depth (the cells below the floor, at most 110,000 of them
// at 2.42 a layer of 25). So a depth within kMaxDepth and the rest within kMaxHeight is what play can
// produce from any save that loads: no save the game loads is refused at its next start.
constexpr float kMaxAcross = 1e6f;
constexpr float kMaxDepth = 1e8f;
constexpr float kMaxHeight = kMaxDepth + 1e5f;
constexpr std::int32_t kTopMinerLevel = 5;

bool Within(float v, float limit) {
    return std::isfinite(v) && std::fabs(v) <= limit;
}

template <class Record>
bool IsPlace(const Record& r) {
    return Within(r.x, kMaxAcross) && Within(r.y, kMaxHeight) && Within(r.z, kMaxAcross);
}

constexpr const char* kNoPlace = " lies at no finite position within +-1e6 across and +-1.001e8 up and down";

bool IsPieceKind(PoolTag tag) {
    return tag == PoolTag::Resource || tag == PoolTag::Resource2 || tag == PoolTag::Resource3;
}

// More pieces than a mine can hold and play at its pace.
std::string PieceCountProblem(const LevelData& r) {
    if (r.dropedResources.size() > PieceLimits::kMaxLoose) {
        return std::to_string(r.dropedResources.size()) + " loose pieces, more than " +
               std::to_string(PieceLimits::kMaxLoose);
    }
    if (r.stackResources.size() > PieceLimits::kMaxStacked) {
        return std::to_string(r.stackResources.size()) + " stacked pieces, more than " +
               std::to_string(PieceLimits::kMaxStacked);
    }
    return {};
}

// Why one record cannot be built into a mine, or empty when it can.
std::string RecordProblem(const LevelData& r) {
    const std::size_t cellCount = r.cells.size();
    if (cellCount > CellLimits::kMaxCells) {
        return std::to_string(cellCount) + " cells, more than the " + std::to_string(CellLimits::kMaxCells) +
               " a mine keeps";
    }
    if (r.remainingCellsOnFloor < 0) {
        return "remainingCellsOnFloor " + std::to_string(r.remainingCellsOnFloor) + " is negative";
    }
    if (static_cast<std::size_t>(r.remainingCellsOnFloor) > cellCount) {
        return "remainingCellsOnFloor " + std::to_string(r.remainingCellsOnFloor) + " is more than its " +
               std::to_string(cellCount) + " cells";
    }
    // A saved mine without a floor takes its next floor from the regenerated layers: it needs one.
    if (r.remainingCellsOnFloor == 0 && cellCount > 0 && cellCount < 25) {
        return "no floor and only " + std::to_string(cellCount) + " cells, less than one layer";
    }
    if (!Within(r.currentY, kMaxDepth))
        return "a height is not a finite number within +-1e8 (the depth currentY)";
    const float heights[] = {r.currentBackgroundY,
                             r.foregroundY,
                             r.backgroundY,
                             r.conveyorRailsPosition,
                             r.conveyorBucketsPosition,
                             r.conveyorCheckPositionsY,
                             r.cameraPositionY};
    for (float h : heights) {
        if (!Within(h, kMaxHeight)) return "a height is not a finite number within +-1.001e8";
    }
    for (std::size_t i = 0; i < cellCount; ++i) {
        if (!IsPlace(r.cells[i])) {
            return "cell " + std::to_string(i) + kNoPlace;
        }
    }
    // A miner's level picks its pickaxe and models and its pieces per hit: merges make 0 to 5 only.
    for (std::size_t i = 0; i < r.miners.size(); ++i) {
        const std::int32_t level = r.miners[i].level;
        if (level < 0 || level > kTopMinerLevel) {
            return "miner " + std::to_string(i) + " has level " + std::to_string(level) + ", not 0 to 5";
        }
    }
    if (std::string problem = PieceCountProblem(r); !problem.empty()) return problem;
    const std::pair<const char*, const std::vector<MineResourceData>*> pieceLists[] = {
        {"dropedResources", &r.dropedResources}, {"stackResources", &r.stackResources}};
    for (const auto& [name, pieces] : pieceLists) {
        for (std::size_t i = 0; i < pieces->size(); ++i) {
            const MineResourceData& piece = (*pieces)[i];
            if (!IsPlace(piece)) {
                return std::string(name) + " " + std::to_string(i) + kNoPlace;
            }
            if (!IsPieceKind(piece.PoolTag)) {
                return std::string(name) + " " + std::to_string(i) + " is of kind " +
                       PoolTagName(piece.PoolTag) + ", not a resource piece";
            }
        }
    }
    // Last, so that a record's own faults are named first.
    return UpgradeLimits::Current().Problem(r);
}
}  // namespace

void SaveManager::MendMineIndices(SaveObject& save) {
    const std::size_t records =
        std::min(save.levels.size(), static_cast<std::size_t>(SaveObject::kMineCount));
    for (std::size_t i = 0; i < records; ++i) {
        LevelData& record = save.levels[i];
        const auto place = static_cast<std::int32_t>(i + 1);
        if (record.mineIndex == place) continue;
        engine::Log::Warning("The save's mine record " + std::to_string(place) + " called itself mine " +
                             std::to_string(record.mineIndex) + "; it is mine " + std::to_string(place) +
                             ", its place in the save.");
        record.mineIndex = place;
    }
}

void SaveManager::MendSave(SaveObject& save) {
    MendMineIndices(save);
    MendCrewCounts(save);
}

void SaveManager::MendCrewCounts(SaveObject& save) {
    // Only the current record plays; the others are carried as they are.
    if (save.Level < 1 || save.Level > SaveObject::kMineCount ||
        save.levels.size() < static_cast<std::size_t>(SaveObject::kMineCount))
        return;
    LevelData& record = save.levels[static_cast<std::size_t>(save.Level - 1)];
    const std::int32_t was = record.minersCount;
    if (!UpgradeLimits::Current().MendCount(record)) return;
    engine::Log::Warning("The save's current mine counted " + std::to_string(was) + " miners for a crew of " +
                         std::to_string(record.miners.size()) + "; it counts " +
                         std::to_string(record.minersCount) + " now.");
}

bool SaveManager::IsUsableSave(const SaveObject& save, std::string* why) {
    auto refuse = [why](std::string reason) {
        if (why != nullptr) *why = std::move(reason);
        return false;
    };
    auto isMine = [](std::int32_t index) { return index >= 1 && index <= SaveObject::kMineCount; };
    if (save.levels.size() < static_cast<std::size_t>(SaveObject::kMineCount)) {
        return refuse("the save holds " + std::to_string(save.levels.size()) + " mine records, not six");
    }
    if (!isMine(save.Level))
        return refuse("the current mine " + std::to_string(save.Level) + " is not 1 to 6");
    // The current record's index becomes the next file's Level: another mine's number there would play
    // one mine and save another (Load mends every index to its place first).
    for (int i = 0; i < SaveObject::kMineCount; ++i) {
        const std::int32_t index = save.levels[static_cast<std::size_t>(i)].mineIndex;
        if (index != i + 1) {
            return refuse("mine record " + std::to_string(i + 1) + " has mineIndex " + std::to_string(index) +
                          ", not its place " + std::to_string(i + 1));
        }
    }
    // Every kept record is written back and would be built into a mine when played.
    for (int i = 0; i < SaveObject::kMineCount; ++i) {
        std::string problem = RecordProblem(save.levels[static_cast<std::size_t>(i)]);
        if (!problem.empty()) return refuse("mine record " + std::to_string(i + 1) + ": " + problem);
    }
    // The hire price reads the current record's miner count (Load mends it first).
    std::string countProblem =
        UpgradeLimits::Current().CountProblem(save.levels[static_cast<std::size_t>(save.Level - 1)]);
    if (!countProblem.empty())
        return refuse("mine record " + std::to_string(save.Level) + ": " + countProblem);
    return true;
}

bool SaveManager::DeleteSave() {
    if (!SaveExists()) return false;
    return files::Remove(GetFullPath());
}

namespace {
const bool kResetRegistered = (engine::RegisterClassStateReset(&SaveManager::ResetForTesting), true);
}

void SaveManager::FailWritesAfterBytesForTesting(std::optional<std::size_t> bytes) {
    files::FailWritesAfterBytesForTesting(bytes);
}

const std::string& SaveManager::PlayerNotice() {
    return State().notice;
}

std::uint64_t SaveManager::NoticeCount() {
    return State().noticeCount;
}

bool SaveManager::SavingBlocked() {
    return State().blocked != Blocked::No;
}

void SaveManager::ResetForTesting() {
    files::FailWritesAfterBytesForTesting(std::nullopt);
    State().blocked = Blocked::No;
    ReleaseLock();
    State().notice.clear();
    State().noticeCount = 0;
    State().lastSaveError.clear();
}
