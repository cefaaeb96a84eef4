/*
 * Turns the JSON text of a sound recipe into a SoundRecipe, clamping or checking the values that
 * synthesis depends on. parseSoundRecipe reads the global settings, then each voice, and hands the
 * voice's "notes" line to parseNotes, which lays notes end to end in beats and gets their pitches
 * through noteFrequency. The helpers report bad input by throwing; parseSoundRecipe catches that,
 * logs it and returns nullopt, so a caller gets a complete recipe or none.
 */
#include "platform/resources/SoundRecipe.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

namespace tw {
namespace {

using nlohmann::json;

// A missing key gives the fallback, but a key present with another type, even null, throws instead
// of quietly becoming the default.
double num(const json& j, const char* key, double fallback) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_number()) throw std::runtime_error(std::string("\"") + key + "\" is not a number");
    return it->get<double>();
}

Wave waveNamed(const std::string& s) {
    if (s == "sine") return Wave::Sine;
    if (s == "triangle") return Wave::Triangle;
    if (s == "square") return Wave::Square;
    if (s == "saw") return Wave::Saw;
    if (s == "noise") return Wave::Noise;
    if (s == "fm") return Wave::Fm;
    throw std::runtime_error("unknown wave \"" + s + "\"");
}

// Splits a chord at '+' and shifts each member by whole octaves: with octave 1, "A3+A4" gives 440
// and 880 Hz. One bad member rejects the whole chord.
std::vector<double> pitches(const std::string& chord, int octave) {
    std::vector<double> out;
    std::stringstream ss(chord);
    std::string one;
    while (std::getline(ss, one, '+')) {
        auto f = noteFrequency(one);
        if (!f) throw std::runtime_error("bad note \"" + one + "\"");
        out.push_back(*f * std::pow(2.0, octave));
    }
    return out;
}

// std::stod stops at the first character it cannot use, so the used count must match the whole
// text; otherwise "2x" would pass as 2.
double number(const std::string& s, const std::string& tok) {
    size_t used = 0;
    double v = 0;
    try {
        v = std::stod(s, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != s.size()) throw std::runtime_error("bad number in note \"" + tok + "\"");
    return v;
}

// Appends the notes of one "notes" line starting at `at` beats; returns where it ended.
double parseNotes(const std::string& line, double at, int octave, std::vector<RecipeNote>& out) {
    std::stringstream ss(line);
    std::string tok;
    while (ss >> tok) {
        RecipeNote n;
        n.start = at;
        std::string pitch = tok;
        // Suffixes come off from the right, velocity before length: "C5/2*0.5" gives velocity 0.5,
        // leaves "C5/2", then gives length 2. Cutting at '/' first would hand "2*0.5" to number,
        // which rejects it.
        if (auto star = pitch.find('*'); star != std::string::npos) {
            n.velocity = number(pitch.substr(star + 1), tok);
            pitch.resize(star);
        }
        if (auto slash = pitch.find('/'); slash != std::string::npos) {
            n.length = number(pitch.substr(slash + 1), tok);
            pitch.resize(slash);
        }
        if (!(n.length > 0)) throw std::runtime_error("note \"" + tok + "\" has no length");
        // Time moves on before the rest check, so "-" uses up its beats without adding a note.
        at += n.length;
        if (pitch == "-") continue;
        if (auto arrow = pitch.find('>'); arrow != std::string::npos) {
            n.freqs = pitches(pitch.substr(0, arrow), octave);
            n.glideTo = pitches(pitch.substr(arrow + 1), octave);
            // renderNote pairs the two lists by index, so each chord member needs its own target.
            if (n.glideTo.size() != n.freqs.size())
                throw std::runtime_error("glide \"" + tok + "\" mismatched");
        } else {
            n.freqs = pitches(pitch, octave);
        }
        out.push_back(std::move(n));
    }
    return at;
}

}  // namespace

std::optional<double> noteFrequency(const std::string& name) {
    static const int semis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return std::nullopt;
    int semi = semis[name[0] - 'A'];
    size_t i = 1;
    if (name[i] == '#') {
        ++semi;
        ++i;
    } else if (name[i] == 'b') {
        --semi;
        ++i;
    }
    if (i >= name.size()) return std::nullopt;
    int octave = 0;
    bool neg = false;
    if (name[i] == '-') {
        neg = true;
        ++i;
    }
    if (i >= name.size()) return std::nullopt;
    for (; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return std::nullopt;
        octave = octave * 10 + (name[i] - '0');
    }
    if (neg) octave = -octave;
    // "Bb4" is 11 - 1 = 10 semitones above C, so 5 * 12 + 10 = 70, one above A4's 69, or about
    // 466.2 Hz. "Cb4" gives 59, the same as B3.
    int midi = (octave + 1) * 12 + semi;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

std::optional<SoundRecipe> parseSoundRecipe(const std::string& text, const std::string& what) {
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        spdlog::warn("sound recipe {}: not a JSON object", what);
        return std::nullopt;
    }
    try {
        SoundRecipe r;
        r.volume = std::clamp(num(j, "volume", r.volume), 0.0, 0.95);
        r.loop = j.value("loop", false);
        r.tempo = num(j, "tempo", r.tempo);
        r.lengthBeats = num(j, "length", 0);
        if (!(r.tempo > 0)) throw std::runtime_error("tempo must be positive");
        if (auto e = j.find("echo"); e != j.end()) {
            r.echoDelay = num(*e, "delay", 0);
            // Feedback stays below 1 so that each repeat is weaker than the last and the echo dies
            // away.
            r.echoFeedback = std::clamp(num(*e, "feedback", 0.3), 0.0, 0.9);
            r.echoMix = std::clamp(num(*e, "mix", 0.3), 0.0, 1.0);
        }
        for (const json& v : j.at("voices")) {
            RecipeVoice voice;
            voice.wave = waveNamed(v.value("wave", std::string("sine")));
            voice.duty = std::clamp(num(v, "duty", voice.duty), 0.05, 0.95);
            voice.fmRatio = num(v, "ratio", voice.fmRatio);
            voice.fmIndex = num(v, "index", voice.fmIndex);
            // A little attack and release always, so no note starts or stops with a click.
            voice.attack = std::max(0.001, num(v, "attack", voice.attack));
            // Envelope divides by attack, decay and release, so these floors also keep its factors
            // finite.
            voice.decay = std::max(0.001, num(v, "decay", voice.decay));
            voice.sustain = std::clamp(num(v, "sustain", voice.sustain), 0.0, 1.0);
            voice.release = std::max(0.004, num(v, "release", voice.release));
            voice.gain = num(v, "gain", voice.gain);
            voice.pan = std::clamp(num(v, "pan", 0), -1.0, 1.0);
            voice.cutoff = num(v, "cutoff", 0);
            voice.highpass = num(v, "highpass", 0);
            if (auto vib = v.find("vibrato"); vib != v.end()) {
                voice.vibratoRate = num(*vib, "rate", 5);
                voice.vibratoDepth = num(*vib, "depth", 0.1);
            }
            voice.detuneCents = num(v, "detune", 0);
            int octave = static_cast<int>(num(v, "octave", 0));
            int repeat = std::max(1, static_cast<int>(num(v, "repeat", 1)));
            double at = num(v, "at", 0);
            std::string line = v.at("notes").get<std::string>();
            // Each round starts where the last one ended: "C4 E4/2" from beat 0 with repeat 2 puts
            // notes at beats 0, 1, 3 and 4.
            for (int k = 0; k < repeat; ++k) at = parseNotes(line, at, octave, voice.notes);
            r.voices.push_back(std::move(voice));
        }
        if (r.voices.empty()) throw std::runtime_error("no voices");
        // A loop's ring takes its size from this length alone; for other sounds the length is
        // optional and acts as a minimum.
        if (r.loop && !(r.lengthBeats > 0)) throw std::runtime_error("a loop needs its \"length\"");
        return r;
    } catch (const std::exception& e) {
        spdlog::warn("sound recipe {}: {}", what, e.what());
        return std::nullopt;
    }
}

}  // namespace tw
