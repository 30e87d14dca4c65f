// The browser's side of render/AudioOutput.h: Web Audio pulls the mixer. The mixer runs on the page's one
// thread, between frames, so its two sides never run at once: an audio worklet (on the browser's audio
// thread) asks for blocks by message and plays the few it holds; a browser without worklets gets a script
// processor node, which asks on the page's thread itself. Browsers start sound only after a gesture: the
// context resumes on the first touch, click or key.
#include <emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/Mixer.h"
#include "render/AudioOutput.h"

// 1 with the sound set up (suspended until a gesture), or 0 without Web Audio at that rate.
// Module.digdeepAudio keeps the context and what was pulled, for closing it and for the tests; its kind
// says which node plays ("worklet" or "script processor"; "none" while the worklet's module loads).
// clang-format off: the body is JavaScript, which the formatter would read as C++ and break.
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
    var audio = {context : context, pulled : 0, heard : 0, kind : "none", node : null};
    // The next samples of the mixer into `out` (false, and `out` silent, without a mixer).
    function mix(out) {
        var at = Module["_digdeep_audio_pull"](out.length);
        if (!at) {
            out.fill(0);
            return false;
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
        return true;
    }
    function useScriptProcessor() {
        var node = context.createScriptProcessor(block, 0, 1);
        node.onaudioprocess = function(event) {
            mix(event.outputBuffer.getChannelData(0));
        };
        node.connect(context.destination);
        audio.node = node;
        audio.kind = "script processor";
    }
    // The worklet keeps three blocks: each one played out is sent back to be filled again, so no block is
    // made after the first three.
    function processor() {
        class DigdeepOutput extends AudioWorkletProcessor {
            constructor(options) {
                super();
                var size = options.processorOptions.block;
                var blocks = [];
                this.blocks = blocks;
                this.offset = 0;
                for (var i = 0; i < 3; i++) this.port.postMessage(new Float32Array(size));
                this.port.onmessage = function(event) {
                    blocks.push(event.data);
                };
            }
            process(inputs, outputs) {
                var out = outputs[0][0];
                var i = 0;
                while (i < out.length && this.blocks.length) {
                    var first = this.blocks[0];
                    var n = Math.min(out.length - i, first.length - this.offset);
                    out.set(first.subarray(this.offset, this.offset + n), i);
                    i += n;
                    this.offset += n;
                    if (this.offset == first.length) {
                        this.blocks.shift();
                        this.offset = 0;
                        this.port.postMessage(first, [first.buffer]);
                    }
                }
                return true;
            }
        } registerProcessor("digdeep-output", DigdeepOutput);
    }
    if (context.audioWorklet && window.AudioWorkletNode) {
        var code = "(" + processor.toString() + ")();";
        var source = URL.createObjectURL(new Blob([code], {
            type:
                "text/javascript"
        }));
        context.audioWorklet.addModule(source)
            .then(function() {
                if (Module["digdeepAudio"] != audio) return;  // closed meanwhile
                var node = new AudioWorkletNode(context, "digdeep-output", {
                    numberOfInputs : 0,
                    numberOfOutputs : 1,
                    outputChannelCount : [1],
                    processorOptions : {block : block}
                });
                node.port.onmessage = function(event) {
                    var out = event.data;
                    mix(out);
                    node.port.postMessage(out, [out.buffer]);
                };
                node.connect(context.destination);
                audio.node = node;
                audio.kind = "worklet";
            })
            .catch(function(error) {
                if (Module["digdeepAudio"] != audio) return;
                console.info("sound: no audio worklet (" + error + "): a script processor plays instead");
                useScriptProcessor();
            })
            .finally(function() { URL.revokeObjectURL(source); });
    } else {
        useScriptProcessor();
    }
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
// clang-format on

EM_JS(void, digdeep_close_web_audio, (), {
    var audio = Module["digdeepAudio"];
    if (!audio) return;
    [ "touchend", "mouseup", "keydown" ].forEach(
        function(type) { window.removeEventListener(type, audio.resume, true); });
    document.removeEventListener("visibilitychange", audio.visibility);
    if (audio.node) audio.node.disconnect();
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
    return std::unique_ptr<AudioOutput>(new AudioOutput(1, std::make_unique<Source>(),
                                                        "sound: Web Audio, " + std::to_string(kSampleRate) +
                                                            " Hz mono, " + std::to_string(kBlockFrames) +
                                                            " samples a pull"));
}

// The page's sound stops with the page (the context is suspended while it is hidden): the flag is kept alone.
void AudioOutput::SetHidden(bool hidden) {
    source_->hidden.store(hidden, std::memory_order_relaxed);
}

bool AudioOutput::hidden() const {
    return source_->hidden.load(std::memory_order_relaxed);
}

AudioOutput::~AudioOutput() {
    if (device_ != 0) digdeep_close_web_audio();
    g_mixer = nullptr;
}

}  // namespace render
