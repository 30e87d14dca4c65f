#pragma once

#include "engine/scene/Scene.h"

class SoundPlayer;

namespace engine::audio {
class Mixer;
}

// The game's sound: the player of its effects on the mixer (null: silent, the mute still kept) and the
// speaker button in the top right corner, clear of the money and the panel. The mute comes from the
// settings file beside the save. Built for play in a window; headless runs have no sound at all.
namespace sound_scene {

struct Objects {
    SoundPlayer* player = nullptr;
    engine::GameObject* button = nullptr;
};

Objects Build(engine::Scene& scene, engine::audio::Mixer* mixer);

}  // namespace sound_scene
