#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tw {

enum class Wave { Sine, Triangle, Square, Saw, Noise, Fm };

// One note (or chord) of a voice. Times are in beats, pitches in Hz.
struct RecipeNote {
    double start = 0;             // beats from the sound's start
    double length = 1;            // beats the note is held
    std::vector<double> freqs;    // chord members (one for a plain note)
    std::vector<double> glideTo;  // same size as freqs, or empty: no glide
    double velocity = 1;
};

struct RecipeVoice {
    Wave wave = Wave::Sine;
    double duty = 0.5;                // square
    double fmRatio = 2, fmIndex = 2;  // fm: modulator ratio and depth (depth follows the envelope)
    double attack = 0.005, decay = 0.1, sustain = 0.7, release = 0.1;  // seconds; sustain is a level
    double gain = 1;
    double pan = 0;                            // -1 left .. 1 right
    double cutoff = 0;                         // Hz, low-pass; 0 = open
    double highpass = 0;                       // Hz; 0 = off
    double vibratoRate = 0, vibratoDepth = 0;  // Hz, semitones
    double detuneCents = 0;                    // a second oscillator this far above, for warmth
    std::vector<RecipeNote> notes;
};

struct SoundRecipe {
    double volume = 0.5;  // peak of the result, 0..1 of full scale
    bool loop = false;
    double tempo = 60;       // beats per minute (60: beats are seconds)
    double lengthBeats = 0;  // loops: the exact loop length; 0 = up to the last note's end
    double echoDelay = 0, echoFeedback = 0, echoMix = 0;  // delay in beats
    std::vector<RecipeVoice> voices;
};

// Reads a recipe from JSON text; nullopt (and a log line naming `what`) when malformed.
//
// Format: {"volume", "loop", "tempo", "length", "echo": {"delay", "feedback", "mix"},
//  "voices": [{"wave": "sine|triangle|square|saw|noise|fm", "duty", "ratio", "index",
//   "attack", "decay", "sustain", "release", "gain", "pan", "cutoff", "highpass",
//   "vibrato": {"rate", "depth"}, "detune", "octave", "at", "repeat", "notes"}]}
// "notes" is a line of tokens PITCH[/BEATS][*VELOCITY]: PITCH is a name like C5, F#3, Bb4,
// a chord C4+E4+G4, a glide A2>D2, or "-" for a rest; BEATS defaults to 1.
std::optional<SoundRecipe> parseSoundRecipe(const std::string& json, const std::string& what);

// Frequency of a note name ("A4" = 440 Hz), nullopt when it is not one.
std::optional<double> noteFrequency(const std::string& name);

}  // namespace tw
