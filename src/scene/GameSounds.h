#pragma once

#include <array>

namespace engine::audio {
class Mixer;
}

// The game's sound effects, made at start-up into the mixer's clips: their numbers for Play.
struct GameSoundClips {
    int hit = -1;
    int cellBreak = -1;
    std::array<int, 3> coins{-1, -1, -1};  // a payment, in three pitches taken in turn
    int purchase = -1;
    int boost = -1;
};

GameSoundClips AddGameSounds(engine::audio::Mixer& mixer);
