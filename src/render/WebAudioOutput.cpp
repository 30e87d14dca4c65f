// The browser's side of render/AudioOutput.h: Web Audio pulls the mixer. A script processor node asks for a
// block of samples on the page's one thread, between frames, so the mixer's two sides never run at once.
// Browsers start sound only after a gesture: the context resumes on the first touch, click or key.
#include <emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/Mixer.h"
#include "render/AudioOutput.h"

// 1 with the node playing (suspended until a gesture), or 0 without Web Audio at that rate.
// Module.digdeepAudio keeps the context and what was pulled, for closing it and for the tests.
EM_JS(int, digdeep_open_web_audio, (int rate, int block), {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    var context;
    try {
        context = new Context({sampleRate : rate});
    } catch (e) {
        return 0;
    }
    if (context.sampleRate != rate) {
        context.close();
        return 0;
    }
    var audio = {context : context, pulled : 0, heard : 0};
    var node = context.createScriptProcessor(block, 0, 1);
    node.onaudioprocess = function(event) {
        var out = event.outputBuffer.getChannelData(0);
        var at = Module["_digdeep_audio_pull"](out.length);
        if (!at) {
            out.fill(0);
            return;
        }
        at >>= 1;
        var loud = false;
        for (var i = 0; i < out.length; i++) {
            var sample = HEAP16[at + i];
            out[i] = sample / 32768;
            if (sample != 0) loud = true;
        }
        audio.pulled += out.length;
        if (loud) audio.heard += out.length;
    };
    node.connect(context.destination);
    audio.node = node;
    audio.resume = function() {
        if (context.state == "suspended" && !document.hidden) context.resume();
    };
    [ "touchend", "mouseup", "keydown" ].forEach(
        function(type) { window.addEventListener(type, audio.resume, true); });
    // A hidden page is paused: its sound stops too, and comes back with it.
    audio.visibility = function() {
        if (document.hidden) {
            if (context.state == "running") context.suspend();
        } else {
            audio.resume();
        }
    };
    document.addEventListener("visibilitychange", audio.visibility);
    Module["digdeepAudio"] = audio;
    return 1;
});

EM_JS(void, digdeep_close_web_audio, (), {
    var audio = Module["digdeepAudio"];
    if (!audio) return;
    [ "touchend", "mouseup", "keydown" ].forEach(
        function(type) { window.removeEventListener(type, audio.resume, true); });
    document.removeEventListener("visibilitychange", audio.visibility);
    audio.node.disconnect();
    audio.context.close();
    delete Module["digdeepAudio"];
});

namespace render {
namespace {
// Samples a pull asks for: about 23 ms at the mixer's rate, the shortest block browsers keep fed without
// gaps on a phone.
constexpr int kBlockFrames = 1024;

engine::audio::Mixer* g_mixer = nullptr;
std::vector<std::int16_t>& Block() {
    static std::vector<std::int16_t> block(kBlockFrames);  // made at start-up, never grows
    return block;
}
}  // namespace

// The page's audio callback: the next `frames` samples (at most kBlockFrames), or null without a mixer.
extern "C" EMSCRIPTEN_KEEPALIVE std::int16_t* digdeep_audio_pull(int frames) {
    std::vector<std::int16_t>& block = Block();
    if (g_mixer == nullptr || frames < 0 || frames > static_cast<int>(block.size())) return nullptr;
    g_mixer->Mix(block.data(), frames);
    return block.data();
}

std::unique_ptr<AudioOutput> AudioOutput::Open(engine::audio::Mixer& mixer, std::string& error) {
    Block();
    g_mixer = &mixer;
    if (!digdeep_open_web_audio(kSampleRate, kBlockFrames)) {
        g_mixer = nullptr;
        error = "this browser has no Web Audio at " + std::to_string(kSampleRate) + " Hz";
        return nullptr;
    }
    return std::unique_ptr<AudioOutput>(
        new AudioOutput(1, "sound: Web Audio, " + std::to_string(kSampleRate) + " Hz mono, " +
                               std::to_string(kBlockFrames) + " samples a pull"));
}

AudioOutput::~AudioOutput() {
    if (device_ != 0) digdeep_close_web_audio();
    g_mixer = nullptr;
}

}  // namespace render
