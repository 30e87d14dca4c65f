#include "app/WindowRunner.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/PanelWatch.h"
#include "app/QuitSignals.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/audio/Mixer.h"
#include "progress/LevelBalanceManager.h"
#include "render/AudioOutput.h"
#include "render/FramePacer.h"
#include "render/Renderer.h"
#include "render/Window.h"
#include "scene/GameScene.h"
#include "scene/SoundScene.h"

namespace {
constexpr float kFixedStep = 1.0f / 60.0f;

int FramesPerSecond() {
    const int fps = engine::Application::TargetFrameRate();
    return fps > 0 ? fps : 60;
}

// The window and its renderer, or a one-line reason on stderr.
struct Display {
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
    return true;
}
}  // namespace

int RunWindowed(const Options& options) {
    Display display;
    if (!OpenDisplay({}, display)) return kExitNoDisplay;
    render::Window& window = *display.window;
    render::Renderer& renderer = *display.renderer;
    // After the window opened, over the display library's own handlers: SIGHUP quits the same way too.
    QuitSignals::Install();

    engine::audio::Mixer mixer(render::AudioOutput::kSampleRate);  // outlives the scene and the output
    engine::Scene scene(options.seed);
    engine::Screen::SetSize(window.drawableWidth(), window.drawableHeight());
    GameSceneObjects objects = BuildGameScene(scene);
    sound_scene::Build(scene, &mixer);  // its clips are made before the output pulls
    std::string audioError;
    const std::unique_ptr<render::AudioOutput> audio = render::AudioOutput::Open(mixer, audioError);
    if (audio != nullptr)
        engine::Log::Info(audio->description());
    else
        engine::Log::Warning("Playing without sound: " + audioError);
    render::FramePacer pacer;
    bool minimised = false;
    std::optional<PanelWatch> panelWatch;
    if (options.report) panelWatch.emplace(objects);
    const auto wallStart = std::chrono::steady_clock::now();

    while (true) {
        // Input
        const render::WindowEvents events = window.PollEvents(scene.input());
        if (events.pause) {
            minimised = *events.pause;
            scene.SendApplicationPause(*events.pause);
        }
        if (events.quit || QuitSignals::Received() != 0) break;
        engine::Screen::SetSize(window.drawableWidth(), window.drawableHeight());
        if (panelWatch) panelWatch->CountTap(scene.input().GetPointerUp());

        // Frame: updates, late updates, routines, physics
        const int fps = FramesPerSecond();
        scene.Step(pacer.BeginFrame(fps));
        if (panelWatch) panelWatch->PrintIfChanged(stdout);

        // Draw, present, wait for the next frame
        const bool swapWaits = !minimised && window.PaceWithSwap(fps);
        if (!minimised) {
            renderer.Draw(scene, window.drawableWidth(), window.drawableHeight());
            window.Present();
        }
        if (!swapWaits) pacer.WaitForSlot(fps);
    }

    scene.SendApplicationQuit();
    if (options.report) {
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        const render::FrameStats& last = renderer.lastFrame();
        std::printf(
            "frames: %lld\nwall seconds: %.2f\nframes per second: %.1f\n%s\n"
            "last frame: %d draw calls, %zu meshes drawn, %zu culled, %zu UI quads\n",
            scene.time().frameCount(), wall, static_cast<double>(scene.time().frameCount()) / wall,
            window.description().c_str(), last.drawCalls, last.instances, last.culled, last.uiQuads);
    }
    if (!objects.progress->LastSaveSucceeded()) {
        std::fprintf(stderr, "The game could not be saved (see the log above).\n");
        return 1;
    }
    return 0;
}

int RunScreenshot(const Options& options) {
    render::WindowOptions windowOptions;
    windowOptions.resizable = false;  // the picture's size is the window's
    windowOptions.fitToDisplay = false;
    // SDL's offscreen driver draws the same picture without a display: good enough for a file.
    windowOptions.requireDisplay = false;
    Display display;
    if (!OpenDisplay(windowOptions, display)) return kExitNoDisplay;
    render::Window& window = *display.window;
    render::Renderer& renderer = *display.renderer;

    engine::Scene scene(options.seed);
    const int width = window.drawableWidth(), height = window.drawableHeight();
    engine::Screen::SetSize(width, height);
    BuildGameScene(scene);
    sound_scene::Build(scene, nullptr);  // silent: the speaker button shows as in play
    engine::Input ignored;               // clicks in the window must not change the picture
    std::vector<std::uint8_t> pixels;
    for (int frame = 1; frame <= options.frames; ++frame) {
        window.PollEvents(ignored);
        scene.Step(kFixedStep);
        renderer.Draw(scene, width, height);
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
