#include "scene/Session.h"

#include "economy/SaveClock.h"
#include "economy/SaveManager.h"
#include "economy/SaveTimeFile.h"
#include "engine/platform/Application.h"
#include "miners/CrewSpacing.h"
#include "miners/MinersController.h"
#include "miners/SeeThroughCells.h"
#include "progress/LevelBalanceManager.h"
#include "scene/AwayPanelScene.h"
#include "scene/FeedbackScene.h"

Session::Session(const SessionSetup& setup) : scene_(std::make_unique<engine::Scene>(setup.seed)) {
    const engine::Scene::CurrentScope current(*scene_);
    if (!setup.dataFolder.empty()) engine::Application::SetGameDataPath(setup.dataFolder);
    Build(setup);
}

Session::Session(const SessionSetup& setup, const SaveObject& record)
    : scene_(std::make_unique<engine::Scene>(setup.seed)) {
    const engine::Scene::CurrentScope current(*scene_);
    if (!setup.dataFolder.empty()) engine::Application::SetGameDataPath(setup.dataFolder);
    SaveManager::Save(record);  // a save that cannot be written leaves the folder's as it was
    Build(setup);
}

// Inside the scene's scope: what the set-up hands over lands in this game's registry.
void Session::Build(const SessionSetup& setup) {
    if (setup.recordSaveTimes) SaveClock::Arm(SaveTimeFile::DefaultPath());
    if (setup.claimTimeSinceLastSave) OfflineProgress::ClaimTimeSinceLastSave();
    if (setup.claim) OfflineProgress::SetClaim(*setup.claim);
    engine::Scene& scene = *scene_;
    objects_ = BuildGameScene(scene);
    if (setup.presentation) {
        sound_ = sound_scene::Build(scene, setup.mixer);  // its clips are made before an output pulls
        spacing_ = feedback_scene::Build(scene, objects_).spacing;
    } else {
        // Nothing draws this game: the cells' see-through look (sight lines per miner and cell each frame)
        // and the figures' poses would be for no one. Cells keep their colliders, miners their places and
        // work.
        // Flags, not disabled components: the frame's lists of updaters keep their order, and so the game.
        objects_.seeThrough->shown = false;
        objects_.roster->posesShown = false;
    }
    if (setup.awayPanel) awayGate_ = AwayGate(away_panel_scene::Build(scene));
    if (setup.startNow) {
        scene.RunPendingStarts();
        // The first picture, and the one the panel of a time away holds while the world waits, shows
        // the restored crew at work.
        SettleLook();
    }
    settled_ = setup.startNow || !setup.presentation;
    away_ = OfflineProgress::LastAway();
    grant_ = OfflineProgress::LastGrant();
}

Session::~Session() {
    {
        const engine::Scene::CurrentScope current(*scene_);
        autosave_.reset();
    }
    scene_.reset();  // enters itself for its objects' last steps
}

AwayGate::Outcome Session::Frame(const engine::Input& input, float deltaTime) {
    const engine::Scene::CurrentScope current(*scene_);
    if (&input != &scene_->input()) scene_->input() = input;
    const AwayGate::Outcome outcome = awayGate_.Frame(*scene_, deltaTime);
    if (!settled_ && outcome == AwayGate::Outcome::Stepped) {
        SettleLook();  // the starts ran in this frame
        settled_ = true;
    }
    return outcome;
}

void Session::SettleLook() {
    if (spacing_ == nullptr) return;  // nothing is drawn
    spacing_->Settle();
    if (objects_.seeThrough != nullptr) objects_.seeThrough->Settle();
}

void Session::Pause(bool paused) {
    scene_->SendApplicationPause(paused);
}

bool Session::Save() {
    const engine::Scene::CurrentScope current(*scene_);
    return objects_.progress->Save();
}

void Session::Quit() {
    scene_->SendApplicationQuit();
}

void Session::StartAutosave(double now, double intervalSeconds, Autosave::Steps steps) {
    const engine::Scene::CurrentScope current(*scene_);
    autosave_.emplace(*objects_.progress, now, intervalSeconds, steps);
}

bool Session::SaveUnderWay() const {
    const engine::Scene::CurrentScope current(*scene_);
    return objects_.progress->SaveUnderWay();
}

bool Session::TickAutosave(double now) {
    if (!autosave_) return false;
    const engine::Scene::CurrentScope current(*scene_);
    return autosave_->Tick(now);
}

const LevelData& Session::record() const {
    return *objects_.progress->currentLevelData;
}

bool Session::lastSaveSucceeded() const {
    return objects_.progress->LastSaveSucceeded();
}
