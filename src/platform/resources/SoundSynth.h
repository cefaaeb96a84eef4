#pragma once

#include "platform/resources/Pcm.h"
#include "platform/resources/SoundRecipe.h"

namespace tw {

// Part of the sound cache key: raise it whenever the synthesizer's output changes.
constexpr int kSynthVersion = 1;

// Renders a recipe to 44.1 kHz interleaved stereo int16, normalised to the recipe's peak
// volume. A loop is rendered on a ring of exactly its length, so the tails of its last
// notes (and its echo) wrap onto its start and the loop has no seam.
Pcm synthesize(const SoundRecipe& recipe, int sampleRate = 44100);

}  // namespace tw
