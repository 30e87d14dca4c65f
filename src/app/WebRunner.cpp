// The browser's program: the game on the page's canvas, one frame per animation frame of the browser. The
// page (web/pre.js) has mounted the persistent store at kDataFolder and read it in before main runs.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/UpgradeKinds.h"
#include "economy/MoneyHandler.h"
#include "economy/SaveClock.h"
#include "economy/SaveManager.h"
#include "economy/SaveObjectCodec.h"
#include "economy/SaveTimeFile.h"
#include "economy/TapHandler.h"
#include "engine/audio/Mixer.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/platform/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TextLabel.h"
#include "miners/MinersController.h"
#include "progress/Autosave.h"
#include "progress/LevelBalanceManager.h"
#include "progress/OfflineProgress.h"
#include "progress/UpgradeButton.h"
#include "render/AudioOutput.h"
#include "render/CatchUpSteps.h"
#include "render/FramePacer.h"
#include "render/RenderScale.h"
#include "render/Renderer.h"
#include "render/WebWindow.h"
#include "render/Window.h"
#include "scene/AwayPanelScene.h"
#include "scene/GameScene.h"
#include "scene/Session.h"
#include "scene/SoundPlayer.h"
#include "scene/SoundScene.h"

namespace {
constexpr const char* kDataFolder = "/persistent";
constexpr std::uint64_t kSeed = 1;  // as the desktop game's default
constexpr float kFixedStep = 1.0f / 60.0f;

// Main-thread time of our frames (the game's step and the drawing calls), since the last reset.
struct FrameTimes {
    long long frames = 0;
    double stepMs = 0, drawMs = 0;
    double worstFrameMs = 0;  // the step, the autosave and the drawing of the costliest frame
    long long autosaves = 0;  // each with its flush to the store begun
    double autosaveMs = 0, worstAutosaveMs = 0;
    // The real time the frames spanned, the world's time stepped in them, and the real time dropped.
    double realSeconds = 0, gameSeconds = 0, droppedSeconds = 0;
};

double WallSeconds() {
    return emscripten_get_now() / 1000.0;
}

struct WebGame {
    std::unique_ptr<render::Window> window;
    std::unique_ptr<render::Renderer> renderer;
    std::unique_ptr<engine::audio::Mixer> mixer;  // outlives the game and the output
    std::unique_ptr<Session> session;             // the game built last, with its autosave
    std::unique_ptr<render::AudioOutput> audio;   // null: silent (no Web Audio), the speaker still kept
    engine::Input input;                          // the page's pointer and keys for the next frame
    render::FramePacer pacer;
    std::optional<render::RenderScale> renderScale;  // made with the device's pixel ratio at start
    bool droppedTold = false;                        // the log tells of time dropped once
    bool scaleFixed = false;                         // measuring: the render scale stays as set
    bool paused = false;
    bool pageHidden = false;  // a hidden page's frames (a browser may still send some) leave the game paused
    bool stopped = false;     // an imported save waits for the page's reload: nothing may save over it
    bool firstFrameTold = false;
    bool fixedStep = false;  // measuring: every frame steps 1/60 s, as the headless runner does
    bool autosaveOn = true;  // off only to measure the frames without it
    long long taps = 0;
    FrameTimes times;
    std::string text;  // the last answer to the page's questions, alive until the next one
};

WebGame* g_game = nullptr;

// Builds the game from the save, as the page's start does: the time away of `claim` (or, at the page's
// start, the time since the last save) is granted by the progress keeper's start-up and shown in the panel,
// and the world waits for its button. A game already built is let go first, saving nothing (the save it
// was paused with stands), and its sound with it: the mixer takes its clips only before an output pulls.
void BuildGame(WebGame& game, std::optional<OfflineProgress::Claim> claim) {
    game.audio.reset();
    game.session.reset();
    game.mixer.reset();
    game.pacer = {};
    engine::Screen::SetSize(game.window->drawableWidth(), game.window->drawableHeight());
    game.mixer = std::make_unique<engine::audio::Mixer>(render::AudioOutput::kSampleRate);
    SessionSetup setup;
    setup.seed = kSeed;
    // Saves record their time beside the save, in the store with it.
    setup.recordSaveTimes = true;
    setup.claimTimeSinceLastSave = !claim;
    setup.claim = claim;
    setup.presentation = true;
    setup.mixer = game.mixer.get();
    game.session = std::make_unique<Session>(setup);
    Session& session = *game.session;
    if (const std::optional<OfflineGrant>& grant = session.grant()) session.awayGate().Show(*grant);
    std::string error;
    game.audio = render::AudioOutput::Open(*game.mixer, error);
    if (game.audio == nullptr) std::fprintf(stderr, "digdeep: playing without sound: %s\n", error.c_str());
    // A page may be gone without a pagehide (a crashed tab, a killed browser): the store holds the game
    // of at most one interval ago.
    session.StartAutosave(WallSeconds());
}

void Pause(bool paused) {
    WebGame& game = *g_game;
    if (game.stopped) return;
    if (paused == game.paused && !paused) return;
    game.paused = paused;
    // Saves on pausing, as minimising does in the window; the save's flush hands it to the store.
    game.session->Pause(paused);
}

// The page is shown again after it was hidden or closed: the game was stopped meanwhile, and the time
// since the save it was paused with is a time away. One that grants is granted by building the game from
// the save again, as the page's start does; otherwise the game simply resumes.
void Resume() {
    WebGame& game = *g_game;
    if (game.stopped || !game.paused) return;
    bool grants = false;
    OfflineProgress::Claim claim;
    {
        const auto entered = game.session->Enter();
        claim = OfflineProgress::ClaimFromTimeFile(SaveTimeFile::DefaultPath(), SaveTimeFile::Now());
        grants = game.session->objects().progress->JudgeTimeAway(claim.recorded, claim.now);
    }
    if (!grants) {
        Pause(false);
        return;
    }
    game.paused = false;
    BuildGame(game, claim);
}

void OnPageLifecycle(const render::WindowEvents& events) {
    if (events.pause) {
        g_game->pageHidden = *events.pause;
        if (*events.pause) {
            Pause(true);
        } else {
            Resume();
        }
    }
    // Closing the page: save now, there is no next frame. Should the page come back (the browser's
    // back-forward cache), it resumes like a page shown again.
    if (events.quit) Pause(true);
}

void Frame() {
    WebGame& game = *g_game;
    if (game.stopped || game.pageHidden) return;
    if (game.paused) Resume();  // back from the page being closed (the back-forward cache)
    Session& session = *game.session;
    game.window->PollEvents(game.input);
    const int width = game.window->drawableWidth(), height = game.window->drawableHeight();
    engine::Screen::SetSize(width, height);
    if (game.input.GetPointerUp()) ++game.taps;

    const int fps = engine::Application::TargetFrameRate() > 0 ? engine::Application::TargetFrameRate() : 60;
    const double start = emscripten_get_now();
    const double elapsed = game.pacer.BeginFrameElapsed();
    render::CatchUpSteps::Plan plan = render::CatchUpSteps::For(elapsed, fps);
    if (game.fixedStep) plan = {1, kFixedStep, 0};
    if (plan.dropped > 0 && !game.droppedTold) {
        game.droppedTold = true;
        engine::Log::Info(
            "Frames come too slowly to keep the game at real time: " + std::to_string(plan.dropped) +
            " s dropped after a frame of " + std::to_string(elapsed) + " s (told once)");
    }
    // The frame's updates and physics, none while the grant of a time away shows; the frame's taps and keys
    // go to its first step alone.
    for (int i = 0; i < plan.count; ++i) {
        session.Frame(game.input, plan.step);
        game.input.EndFrame();
    }
    game.times.realSeconds += elapsed;
    game.times.gameSeconds += static_cast<double>(plan.step) * plan.count;
    game.times.droppedSeconds += plan.dropped;
    if (game.renderScale && !game.scaleFixed && game.renderScale->AfterFrame(elapsed)) {
        render::SetCanvasPixelScale(game.renderScale->scale());
        game.renderer->SetShadows(game.renderScale->shadows());
        char note[96];
        std::snprintf(note, sizeof note, "Drawing at %.2f pixels per CSS pixel, %s",
                      game.renderScale->scale(),
                      game.renderScale->shadows() ? "with shadows" : "without shadows");
        engine::Log::Info(note);
    }
    const double stepped = emscripten_get_now();
    if (game.autosaveOn && session.TickAutosave(stepped / 1000.0)) {
        const double saved = emscripten_get_now() - stepped;
        game.times.autosaves++;
        game.times.autosaveMs += saved;
        game.times.worstAutosaveMs = std::max(game.times.worstAutosaveMs, saved);
    }
    const double autosaved = emscripten_get_now();
    game.renderer->Draw(session.scene(), width, height);
    const double drawn = emscripten_get_now();
    game.times.frames++;
    game.times.stepMs += stepped - start;
    game.times.drawMs += drawn - autosaved;
    game.times.worstFrameMs = std::max(game.times.worstFrameMs, drawn - start);
    if (!game.firstFrameTold) {
        game.firstFrameTold = true;
        EM_ASM({
            if (Module["digdeepFirstFrame"]) Module["digdeepFirstFrame"]();
        });
    }
}

void AppendQuoted(std::string& out, const std::string& text) {
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) continue;
        out += c;
    }
    out += '"';
}

// The panel of a time away while it shows (its button in screen pixels from the bottom-left, the grant it
// shows), else null.
void AppendAwayPanel(std::string& out, const Session& session, const engine::ui::Canvas& canvas) {
    const away_panel_scene::Objects& panel = session.awayGate().panel();
    const std::optional<OfflineGrant>& grant = session.grant();
    const auto rect = panel.Showing() && grant ? panel.takeButton->ScreenRect(canvas) : std::nullopt;
    if (!rect) {
        out += "null";
        return;
    }
    char number[256];
    std::snprintf(number, sizeof number,
                  "{\"x\":%.1f,\"y\":%.1f,\"w\":%.1f,\"h\":%.1f,\"seconds\":%.1f,\"granted\":%.1f,"
                  "\"capped\":%s,\"money\":%lld,\"floors\":%d,\"time\":",
                  static_cast<double>(rect->min.x), static_cast<double>(rect->min.y),
                  static_cast<double>(rect->size().x), static_cast<double>(rect->size().y),
                  grant->awaySeconds, grant->grantedSeconds, grant->capped ? "true" : "false",
                  static_cast<long long>(grant->moneyEarned), grant->floorsDug);
    out += number;
    AppendQuoted(out, panel.timeLine->text());
    out += ",\"moneyLine\":";
    AppendQuoted(out, panel.moneyLine->text());
    out += '}';
}
}  // namespace

// Questions the page (its Export and Import buttons, and the browser tests) asks the game.
extern "C" {

// The game's state as JSON: money, upgrade levels, crew, pointer releases, the save notice on screen, the
// panel's buttons (screen pixels from the bottom-left, and whether they can be pressed), the panel of a time
// away while it shows, and frame times.
EMSCRIPTEN_KEEPALIVE const char* digdeep_state() {
    WebGame& game = *g_game;
    Session& session = *game.session;
    const auto entered = session.Enter();
    const GameSceneObjects& objects = session.objects();
    std::string& out = game.text;
    out.clear();
    char number[160];
    std::snprintf(number, sizeof number, "{\"frames\":%lld,\"money\":%d,\"taps\":%lld,\"miners\":%zu,",
                  session.scene().time().frameCount(), MoneyHandler::CurrentMoney(), game.taps,
                  objects.roster != nullptr ? objects.roster->miners.size() : 0);
    out += number;
    out += "\"levels\":{";
    if (const LevelData* record = objects.progress->currentLevelData) {
        const std::array<int, 5> levels = UpgradeLevels(*record);
        for (std::size_t i = 0; i < levels.size(); ++i) {
            std::snprintf(number, sizeof number, "%s\"%s\":%d", i ? "," : "", kUpgradeKindNames[i],
                          levels[i]);
            out += number;
        }
    }
    out += "},\"notice\":";
    AppendQuoted(out, objects.panel.noticeLine != nullptr ? objects.panel.noticeLine->text() : "");
    out += ",\"buttons\":{";
    const engine::ui::Canvas canvas = engine::ui::Canvas::Current();
    for (std::size_t i = 0; i < objects.panel.buttons.size(); ++i) {
        const UpgradeButton* button = objects.panel.buttons[i];
        if (button == nullptr || button->buttonObject == nullptr) continue;
        const auto rect = button->buttonObject->ScreenRect(canvas);
        if (!rect) continue;
        std::snprintf(number, sizeof number, "%s\"%s\":{\"x\":%.1f,\"y\":%.1f,\"w\":%.1f,\"h\":%.1f,",
                      i ? "," : "", kUpgradeKindNames[i], static_cast<double>(rect->min.x),
                      static_cast<double>(rect->min.y), static_cast<double>(rect->size().x),
                      static_cast<double>(rect->size().y));
        out += number;
        out += button->buttonObject->interactable ? "\"enabled\":true}" : "\"enabled\":false}";
    }
    out += "},\"speaker\":";
    const sound_scene::Objects& sound = session.sound();
    const auto* speaker =
        sound.button != nullptr ? sound.button->GetComponent<engine::ui::Button>() : nullptr;
    const auto speakerRect = speaker != nullptr ? speaker->ScreenRect(canvas) : std::nullopt;
    if (speakerRect) {
        std::snprintf(number, sizeof number, "{\"x\":%.1f,\"y\":%.1f,\"w\":%.1f,\"h\":%.1f}",
                      static_cast<double>(speakerRect->min.x), static_cast<double>(speakerRect->min.y),
                      static_cast<double>(speakerRect->size().x), static_cast<double>(speakerRect->size().y));
        out += number;
    } else {
        out += "null";
    }
    out += ",\"away\":";
    AppendAwayPanel(out, session, canvas);
    std::snprintf(number, sizeof number, ",\"muted\":%s,\"sound\":%s",
                  sound.player != nullptr && sound.player->muted() ? "true" : "false",
                  game.audio != nullptr ? "true" : "false");
    out += number;
    std::snprintf(number, sizeof number, ",\"width\":%d,\"height\":%d,\"paused\":%s,\"boosted\":%s,",
                  engine::Screen::width(), engine::Screen::height(), game.paused ? "true" : "false",
                  objects.tap != nullptr && objects.tap->IsBoost() ? "true" : "false");
    out += number;
    const FrameTimes& t = game.times;
    const double n = t.frames > 0 ? static_cast<double>(t.frames) : 1;
    std::snprintf(number, sizeof number, "\"timed\":%lld,\"stepMs\":%.4f,\"drawMs\":%.4f,", t.frames,
                  t.stepMs / n, t.drawMs / n);
    out += number;
    const double saves = t.autosaves > 0 ? static_cast<double>(t.autosaves) : 1;
    std::snprintf(number, sizeof number,
                  "\"worstFrameMs\":%.3f,\"autosaves\":%lld,\"autosaveMs\":%.3f,\"worstAutosaveMs\":%.3f,",
                  t.worstFrameMs, t.autosaves, t.autosaveMs / saves, t.worstAutosaveMs);
    out += number;
    std::snprintf(number, sizeof number,
                  "\"realSeconds\":%.3f,\"gameSeconds\":%.3f,\"droppedSeconds\":%.3f,\"renderScale\":%.2f,"
                  "\"shadows\":%s}",
                  t.realSeconds, t.gameSeconds, t.droppedSeconds,
                  game.renderScale ? game.renderScale->scale() : 0.0,
                  game.renderer->shadows() ? "true" : "false");
    out += number;
    return out.c_str();
}

EMSCRIPTEN_KEEPALIVE void digdeep_reset_frame_times() {
    g_game->times = {};
}

// For measuring a frame against the native build's: steps of 1/60 s whatever the browser's frame rate.
EMSCRIPTEN_KEEPALIVE void digdeep_use_fixed_step(int on) {
    g_game->fixedStep = on != 0;
}

// For measuring the drawing at one render scale: the buffer at `scale` pixels per CSS pixel from the next
// frame on, and no longer adapted to the frame rate (0: adapted again, from the device's pixel ratio).
EMSCRIPTEN_KEEPALIVE void digdeep_fix_render_scale(double scale, int shadows) {
    g_game->renderer->SetShadows(shadows != 0);
    WebGame& game = *g_game;
    game.renderScale.emplace(scale > 0 ? scale : emscripten_get_device_pixel_ratio());
    game.scaleFixed = scale > 0;
    render::SetCanvasPixelScale(game.renderScale->scale());
}

// For measuring the frames with the autosave against those without it.
EMSCRIPTEN_KEEPALIVE void digdeep_use_autosave(int on) {
    g_game->autosaveOn = on != 0;
}

// Writes the save now (for an export); false when it could not be written.
EMSCRIPTEN_KEEPALIVE int digdeep_save_now() {
    return g_game->stopped ? 0 : (g_game->session->Save() ? 1 : 0);
}

// A save file the player chose: refused with one plain sentence when it does not read or cannot be played
// (the game goes on as it was; the reader's words go to the log); otherwise it replaces the save, and the
// game stops until the page reloads it. Empty on success.
EMSCRIPTEN_KEEPALIVE const char* digdeep_import(const std::uint8_t* bytes, int size) {
    WebGame& game = *g_game;
    const auto entered = game.session->Enter();  // its save folder, its clock
    std::string& out = game.text;
    const std::span<const std::uint8_t> data(bytes, size > 0 ? static_cast<std::size_t>(size) : 0);
    save_codec::DecodeResult decoded = save_codec::Decode(data);
    std::string why;
    if (!decoded.save) {
        engine::Log::Warning("The imported file was refused: " + decoded.error);
        out = "This file is not a Dig Deep save; your game is unchanged.";
        return out.c_str();
    }
    SaveManager::MendSave(*decoded.save);
    if (!SaveManager::IsUsableSave(*decoded.save, &why)) {
        engine::Log::Warning("The imported save was refused: " + why);
        out = "This save cannot be played; your game is unchanged.";
        return out.c_str();
    }
    std::string error;
    if (!engine::files::CreateFolders(SaveManager::GetDirectoryPath(), error) ||
        !engine::files::ReplaceAtomically(SaveManager::GetFullPath(), {data.begin(), data.end()}, error)) {
        engine::Log::Warning("The imported save could not be stored: " + error);
        out = "The save could not be stored; your game is unchanged.";
        return out.c_str();
    }
    // The imported save was made now, as far as this page knows: the time since the page's own last save
    // is no time away for it.
    SaveClock::Record();
    game.stopped = true;
    emscripten_cancel_main_loop();
    out.clear();
    return out.c_str();
}
}

int main() {
    engine::Application::SetPersistentDataPath(kDataFolder);
    g_game = new WebGame();  // lives as long as the page
    WebGame& game = *g_game;
    std::string error;
    game.window = render::Window::Open({}, error);
    if (game.window != nullptr) game.renderer = render::Renderer::Create(error);
    if (game.renderer == nullptr) {
        std::fprintf(stderr, "digdeep: %s\n", error.c_str());
        EM_ASM(
            {
                if (Module["digdeepFailed"]) Module["digdeepFailed"](UTF8ToString($0));
            },
            error.c_str());
        return 1;
    }
    // Drawn at no more pixels than the scale allows from the first frame on.
    game.renderScale.emplace(emscripten_get_device_pixel_ratio());
    render::SetCanvasPixelScale(game.renderScale->scale());
    // The page returns after the time since the last save.
    BuildGame(game, std::nullopt);
    render::SetPageLifecycleListener(&OnPageLifecycle);
    emscripten_set_main_loop(&Frame, 0, 1);  // 0: on the browser's animation frames
    return 0;
}
