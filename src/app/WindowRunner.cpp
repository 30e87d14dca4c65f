#include "app/WindowRunner.h"

#include <time.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/FrameCosts.h"
#include "app/PanelWatch.h"
#include "app/QuitSignals.h"
#include "economy/MoneyHandler.h"
#include "engine/audio/Mixer.h"
#include "engine/base/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/scene/Scene.h"
#include "progress/Autosave.h"
#include "progress/LevelBalanceManager.h"
#include "progress/OfflineProgress.h"
#include "render/AudioOutput.h"
#include "render/CatchUpSteps.h"
#include "render/FramePacer.h"
#include "render/Renderer.h"
#include "render/Window.h"
#include "scene/FeedbackScene.h"
#include "scene/GameScene.h"
#include "scene/Session.h"
#include "scene/SoundScene.h"

namespace {
// A constant step keeps the picture independent of how fast the machine draws.
constexpr float kFixedStep = 1.0f / 60.0f;

int FramesPerSecond() {
    // Zero or a negative target means no rate was set, and the pacer is then given 60.
    const int fps = engine::Application::TargetFrameRate();
    return fps > 0 ? fps : 60;
}

// The window and its renderer, or a one-line reason on stderr.
struct Display {
    // Members are destroyed in reverse order, so the renderer goes while its window still exists.
    std::unique_ptr<render::Window> window;
    std::unique_ptr<render::Renderer> renderer;
};

bool OpenDisplay(const render::WindowOptions& windowOptions, Display& display) {
    std::string error;
    display.window = render::Window::Open(windowOptions, error);
    if (display.window == nullptr) {
        std::fprintf(stderr, "digdeep: %s; use --headless to run without a window.\n", error.c_str());
        return false;
    }
    display.renderer = render::Renderer::Create(error);
    if (display.renderer == nullptr) {
        std::fprintf(stderr, "digdeep: cannot draw in the window: %s; use --headless to run without one.\n",
                     error.c_str());
        return false;
    }
    // A window another program made larger than the drawable cap is sized back just before the driver
    // makes the frame's buffers, and no other program sizes it meanwhile.
    render::Window* window = display.window.get();
    display.renderer->AroundWindowSizing([window] { window->KeepDrawableWithinCap(); },
                                         [window] { window->ReleaseDrawableSize(); });
    return true;
}

// The main thread's own CPU time: what the game costs the battery, wherever the wall time went.
double ThreadCpuSeconds() {
    // The value means something only as a difference between two calls on the same thread; a clock
    // that cannot be read gives 0.
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return 0;
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

double SecondsOn(std::chrono::steady_clock::time_point time) {
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

std::int64_t NanosecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
        .count();
}

// What --report tells of the frames: the scene step's cost, the game's own main-thread time (the step and
// the renderer's preparation, without OpenGL), and the physics bodies of the costliest step.
struct FrameReport {
    FrameCosts step;
    FrameCosts game;
    FrameCosts autosave;  // the frames that worked on an autosave (a step a frame): what one costs a frame
    long long worstFrame = 0;
    engine::PhysicsWorld::Counts worstBodies;

    void Print(double cpuSeconds, long long frames, double wallSeconds) const {
        const double perFrame = frames > 0 ? cpuSeconds / static_cast<double>(frames) : 0;
        std::printf("main thread CPU per frame: %.3f ms (%.1f%% of a core over %.2f s)\n", 1e3 * perFrame,
                    wallSeconds > 0 ? 100 * cpuSeconds / wallSeconds : 0.0, wallSeconds);
        std::printf("frame cost (us): mean %.1f, 99th percentile %.1f, worst %.1f\n",
                    step.meanNanoseconds() / 1e3, static_cast<double>(step.PercentileNanoseconds(99)) / 1e3,
                    static_cast<double>(step.worstNanoseconds()) / 1e3);
        if (worstFrame > 0) {
            std::printf("worst frame: %lld, physics step: %d simulated, %d moving, %d colliders\n",
                        worstFrame, worstBodies.simulated, worstBodies.moving, worstBodies.colliders);
        }
        std::printf(
            "game main-thread time per frame (us, scene step and draw preparation, without OpenGL): mean "
            "%.1f, "
            "99th percentile %.1f, worst %.1f\n",
            game.meanNanoseconds() / 1e3, static_cast<double>(game.PercentileNanoseconds(99)) / 1e3,
            static_cast<double>(game.worstNanoseconds()) / 1e3);
        std::printf("autosave frames: %lld, cost (us): mean %.1f, worst %.1f\n", autosave.count(),
                    autosave.meanNanoseconds() / 1e3, static_cast<double>(autosave.worstNanoseconds()) / 1e3);
    }
};

// The size asked for on the command line, if any.
render::WindowOptions SizedWindow(const Options& options) {
    render::WindowOptions windowOptions;
    if (options.windowWidth > 0 && options.windowHeight > 0) {
        windowOptions.width = options.windowWidth;
        windowOptions.height = options.windowHeight;
    }
    return windowOptions;
}

// A return with a grant shows it, and the world waits for its button.
void ShowGrant(Session& session, bool report) {
    const std::optional<OfflineGrant>& grant = session.grant();
    if (!grant) return;
    session.awayGate().Show(*grant);
    if (!report) return;
    std::printf("away panel: shown, away %lld s, money %lld, floors %d\n",
                static_cast<long long>(grant->awaySeconds), static_cast<long long>(grant->moneyEarned),
                grant->floorsDug);
    std::fflush(stdout);
}

std::unique_ptr<render::AudioOutput> OpenAudio(engine::audio::Mixer& mixer) {
    std::string audioError;
    std::unique_ptr<render::AudioOutput> audio = render::AudioOutput::Open(mixer, audioError);
    if (audio != nullptr)
        engine::Log::Info(audio->description());
    else
        engine::Log::Warning("Playing without sound: " + audioError);
    return audio;
}

void PrintRunReport(const Session& session, const render::Window& window, const render::Renderer& renderer,
                    const FrameReport& frameReport, double cpuSeconds, double loopSeconds, double wall) {
    const long long frames = session.scene().time().frameCount();
    const render::FrameStats& last = renderer.lastFrame();
    std::printf(
        "frames: %lld\nwall seconds: %.2f\nframes per second: %.1f\n%s\n"
        "last frame: %d draw calls, %zu meshes drawn, %zu culled, %zu UI quads\n",
        frames, wall, static_cast<double>(frames) / wall, window.description().c_str(), last.drawCalls,
        last.instances, last.culled, last.uiQuads);
    frameReport.Print(cpuSeconds, frames, loopSeconds);
}
}  // namespace

int RunWindowed(const Options& options, SessionSetup setup) {
    Display display;
    if (!OpenDisplay(SizedWindow(options), display)) return kExitNoDisplay;
    render::Window& window = *display.window;
    render::Renderer& renderer = *display.renderer;
    // After the window opened, over the display library's own handlers: SIGHUP quits the same way too.
    QuitSignals::Install();

    engine::audio::Mixer mixer(render::AudioOutput::kSampleRate);  // outlives the game and the output
    engine::Screen::SetSize(window.drawableWidth(), window.drawableHeight());
    setup.seed = options.seed;
    setup.presentation = true;
    setup.mixer = &mixer;
    Session session(setup);
    const auto entered = session.Enter();
    ShowGrant(session, options.report);
    const std::unique_ptr<render::AudioOutput> audio = OpenAudio(mixer);
    render::FramePacer pacer;
    bool minimised = false;
    bool droppedTold = false;
    std::optional<PanelWatch> panelWatch;
    if (options.report) panelWatch.emplace(session.objects());
    // Made once: the histograms never grow, whatever the length of the run.
    const auto frameReport = std::make_unique<FrameReport>();
    engine::PhysicsWorld& physics = session.scene().physics();
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuSeconds();
    // On the wall clock, minimised or not (the window's game plays on): a kill or a crash loses at most
    // one interval.
    // A step a frame: no frame waits on the disk's flushes.
    session.StartAutosave(SecondsOn(wallStart), Autosave::kIntervalSeconds, Autosave::Steps::OverFrames);
    engine::Input input;

    while (true) {
        // Input
        const render::WindowEvents events = window.PollEvents(input);
        if (events.pause) {
            minimised = *events.pause;
            session.Pause(*events.pause);
            if (audio != nullptr) audio->SetHidden(*events.pause);  // the game plays on, unheard
        }
        if (events.quit || QuitSignals::Received() != 0) break;
        engine::Screen::SetSize(window.drawableWidth(), window.drawableHeight());
        if (panelWatch) panelWatch->CountTap(input.GetPointerUp());

        // Frame: updates, late updates, routines, physics; none while the grant of a time away shows.
        // A slow frame is caught up in several steps (its taps and keys in the first): the game keeps real
        // time; past the bound the time is dropped, told once.
        const int fps = FramesPerSecond();
        const double elapsed = pacer.BeginFrameElapsed();
        const render::CatchUpSteps::Plan plan = render::CatchUpSteps::For(elapsed, fps);
        if (plan.dropped > 0 && !droppedTold) {
            droppedTold = true;
            engine::Log::Info(
                "Frames come too slowly to keep the game at real time: " + std::to_string(plan.dropped) +
                " s dropped after a frame of " + std::to_string(elapsed) + " s (told once)");
        }
        const auto stepStart = std::chrono::steady_clock::now();
        for (int i = 0; i < plan.count; ++i) {
            if (session.Frame(input, plan.step) == AwayGate::Outcome::Taken && options.report) {
                std::printf("away panel: taken\n");
                std::fflush(stdout);
            }
            input.EndFrame();
        }
        const auto saveStart = std::chrono::steady_clock::now();
        const bool saving = session.SaveUnderWay();
        const bool saved = session.TickAutosave(SecondsOn(saveStart));
        if (saving || saved || session.SaveUnderWay()) frameReport->autosave.Add(NanosecondsSince(saveStart));
        if (saved) {
            if (options.report) {
                // Once it is written: a kill from here on finds this money in the save.
                std::printf("autosave: %lld, money %d\n", session.autosave()->saves(),
                            session.objects().progress->LastSavedMoney());
                std::fflush(stdout);
            }
        }
        const std::int64_t stepCost = NanosecondsSince(stepStart);
        if (frameReport->step.Add(stepCost)) {
            frameReport->worstFrame = session.scene().time().frameCount();
            frameReport->worstBodies = physics.counts();
        }
        if (panelWatch) panelWatch->PrintIfChanged(stdout);

        // Draw, present, wait for the next frame
        const bool swapWaits = !minimised && window.PaceWithSwap(fps);
        std::int64_t prepareCost = 0;
        if (!minimised) {
            renderer.Draw(session.scene(), window.drawableWidth(), window.drawableHeight());
            prepareCost = renderer.lastFrame().prepareNanoseconds;
            window.Present();
        }
        frameReport->game.Add(stepCost + prepareCost);
        if (!swapWaits) pacer.WaitForSlot(fps);
    }
    const double cpuSeconds = ThreadCpuSeconds() - cpuStart;
    const double loopSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    session.Quit();
    if (options.report) {
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        PrintRunReport(session, window, renderer, *frameReport, cpuSeconds, loopSeconds, wall);
    }
    if (!session.lastSaveSucceeded()) {
        std::fprintf(stderr, "The game could not be saved (see the log above).\n");
        return 1;
    }
    return 0;
}

int RunScreenshot(const Options& options) {
    render::WindowOptions windowOptions = SizedWindow(options);
    windowOptions.resizable = false;  // the picture's size is the window's
    windowOptions.fitToDisplay = false;
    // SDL's offscreen driver draws the same picture without a display: good enough for a file.
    windowOptions.requireDisplay = false;
    Display display;
    if (!OpenDisplay(windowOptions, display)) return kExitNoDisplay;
    render::Window& window = *display.window;
    render::Renderer& renderer = *display.renderer;

    const int width = window.drawableWidth(), height = window.drawableHeight();
    engine::Screen::SetSize(width, height);
    SessionSetup setup;
    setup.seed = options.seed;
    setup.presentation = true;  // silent: the speaker button shows as in play
    setup.awayPanel = false;
    setup.startNow = false;  // as the first frame's own start steps
    Session session(setup);
    const auto entered = session.Enter();
    engine::Input ignored;  // clicks in the window must not change the picture
    std::vector<std::uint8_t> pixels;
    for (int frame = 1; frame <= options.frames; ++frame) {
        window.PollEvents(ignored);
        session.Frame(session.input(), kFixedStep);
        renderer.Draw(session.scene(), width, height);
        if (frame == options.frames) renderer.ReadPixels(width, height, pixels);  // before the swap
        window.Present();
    }
    if (!render::WritePng(options.screenshot, width, height, pixels)) {
        std::fprintf(stderr, "digdeep: cannot write %s\n", options.screenshot.c_str());
        return 1;
    }
    std::printf("Wrote %s (%d x %d, %d frames, seed %llu)\n", options.screenshot.c_str(), width, height,
                options.frames, static_cast<unsigned long long>(options.seed));
    return 0;
}
