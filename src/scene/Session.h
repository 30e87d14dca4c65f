#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "economy/AwayTime.h"
#include "engine/platform/Input.h"
#include "engine/scene/Scene.h"
#include "progress/Autosave.h"
#include "progress/OfflineGrant.h"
#include "progress/OfflineProgress.h"
#include "scene/AwayGate.h"
#include "scene/GameScene.h"
#include "scene/SoundScene.h"

class CrewSpacing;
struct SaveObject;

namespace engine::audio {
class Mixer;
}

// How a session's game is built.
struct SessionSetup {
    std::uint64_t seed = 1;
    // The folder whose SaveData/ the game loads and saves; empty: the process's data folder.
    std::string dataFolder;
    // Every save writes its wall-clock time beside the save (a real game's; a test's game writes none).
    bool recordSaveTimes = false;
    // The time away that start-up grants: the wall clock's time since the last recorded save, or this claim.
    bool claimTimeSinceLastSave = false;
    std::optional<OfflineProgress::Claim> claim;
    // The sound and the visual feedback of a window or a page (`mixer` null: the sound plays nowhere).
    bool presentation = false;
    engine::audio::Mixer* mixer = nullptr;
    // The panel of a time away, over everything else; a picture for a file has none.
    bool awayPanel = true;
    // Start-up ends with the start steps (the first miner, the first prices) before the first frame.
    bool startNow = true;
};

// One game and everything it keeps: its scene (and in it the registry of its single instances, channels,
// current record, save clock and time-away grant), its objects, the away gate and the autosave. Built from
// the save in its data folder (or from a record, which becomes that save), stepped a frame at a time,
// saved, and torn down. Two sessions in one process never see each other: everything the game reads at
// class level is read in its own registry while the session works.
class Session {
  public:
    explicit Session(const SessionSetup& setup);
    // From a record: it is written as the folder's save first (as any save is), then loaded.
    Session(const SessionSetup& setup, const SaveObject& record);
    // Torn down without a save: the last save stands (Quit saves as a quit does).
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // One frame: `input` is the frame's (the session's own input() is taken as it is), then the world
    // steps by `deltaTime` unless the panel of a time away waits for its button.
    AwayGate::Outcome Frame(const engine::Input& input, float deltaTime);
    // The platform paused or resumed the game (a pause saves).
    void Pause(bool paused);
    // Saves now; false when the file could not be written.
    bool Save();
    // The quit's notice to every component: the game saves as at any quit.
    void Quit();

    // Saves at a steady interval of the platform's wall clock (seconds) and after a purchase.
    void StartAutosave(double now, double intervalSeconds = Autosave::kIntervalSeconds,
                       Autosave::Steps steps = Autosave::Steps::AllAtOnce);
    // After a frame; true when it saved. Without StartAutosave, never.
    bool TickAutosave(double now);
    // A save spread over frames has begun and not yet ended.
    bool SaveUnderWay() const;
    const Autosave* autosave() const { return autosave_ ? &*autosave_ : nullptr; }

    // For reading the game through its class-level accessors outside the calls above.
    [[nodiscard]] engine::Scene::CurrentScope Enter() { return engine::Scene::CurrentScope(*scene_); }

    engine::Scene& scene() { return *scene_; }
    const engine::Scene& scene() const { return *scene_; }
    engine::Input& input() { return scene_->input(); }
    const GameSceneObjects& objects() const { return objects_; }
    const sound_scene::Objects& sound() const { return sound_; }
    AwayGate& awayGate() { return awayGate_; }
    const AwayGate& awayGate() const { return awayGate_; }
    // What start-up judged of the time away and what it granted (the panel shows the grant).
    const std::optional<AwayTime>& away() const { return away_; }
    const std::optional<OfflineGrant>& grant() const { return grant_; }
    // The record of the mine being played.
    const LevelData& record() const;
    // Whether the last save was written.
    bool lastSaveSucceeded() const;

  private:
    void Build(const SessionSetup& setup);
    // The look of the crew and of the cells around it where it stands, without the eases of play.
    void SettleLook();

    std::unique_ptr<engine::Scene> scene_;
    GameSceneObjects objects_;
    sound_scene::Objects sound_;
    CrewSpacing* spacing_ = nullptr;
    // Whether SettleLook has run: at start-up, or after the first frame where that frame runs the starts.
    bool settled_ = false;
    AwayGate awayGate_;
    std::optional<AwayTime> away_;
    std::optional<OfflineGrant> grant_;
    std::optional<Autosave> autosave_;
};
