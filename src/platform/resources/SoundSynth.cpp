/*
 * Renders a SoundRecipe to interleaved 16-bit stereo. synthesize fixes the number of frames first,
 * then renderVoice adds each voice's notes to one float mix, taking mono samples from renderNote,
 * which runs the oscillators, filters and envelope. The echo is applied to the finished mix, and
 * the peak is measured after it, so the scaling to the recipe's volume covers everything that is
 * heard. For a loop, notes and echo wrap around the end of the mix instead of being cut off. The
 * sine table is the only state shared between calls, and it is constant.
 */
#include "platform/resources/SoundSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>

namespace tw {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// Oscillator phases are 32-bit fixed point (one cycle = 2^32): they wrap by themselves and
// index the sine table without a float-to-int conversion per sample.
constexpr double kPhaseOne = 4294967296.0;
constexpr double kInvPhaseOne = 1.0 / kPhaseOne;

// The top 12 bits of a phase pick one of 4096 steps and the low 20 bits interpolate to the next.
// Phase 2^30, a quarter cycle, gives index 1024 and fraction 0, so 1.0. The extra last entry lets
// v[i + 1] be read at index 4095.
struct SineTable {
    static constexpr int kBits = 12;
    std::array<float, (1 << kBits) + 1> v{};
    SineTable() {
        for (int i = 0; i <= (1 << kBits); ++i)
            v[i] = static_cast<float>(std::sin(kTwoPi * i / (1 << kBits)));
    }
    float operator()(uint32_t phase) const {
        uint32_t i = phase >> (32 - kBits);
        float f = static_cast<float>(phase & ((1u << (32 - kBits)) - 1)) * (1.0f / (1u << (32 - kBits)));
        return v[i] + (v[i + 1] - v[i]) * f;
    }
};

const SineTable kSine;

uint32_t toPhase(double cycles) {
    // Floor keeps the fraction non-negative, so -0.25 cycles becomes 0.75. A tiny negative input
    // can round to exactly 1.0; going through 64 bits lets that wrap to phase 0 instead of
    // overflowing the conversion.
    double frac = cycles - std::floor(cycles);
    return static_cast<uint32_t>(static_cast<uint64_t>(frac * kPhaseOne));
}

// Band-limits the jumps of square and saw waves (polynomial BLEP); t and dt in cycles.
double polyBlep(double t, double dt, double invDt) {
    // The correction runs from -1 to 0 in the step after a jump and from 0 to 1 in the step before
    // it. Subtracted from a falling saw edge, it brings both sides to 0 at the jump.
    if (t < dt) {
        t *= invDt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) * invDt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Envelope with its divisions done once per voice; evaluated for every sample.
struct Envelope {
    double attack, decay, sustain, invAttack, invDecay, invRelease;
    explicit Envelope(const RecipeVoice& v)
        : attack(v.attack),
          decay(v.decay),
          sustain(v.sustain),
          invAttack(1.0 / v.attack),
          invDecay(1.0 / v.decay),
          invRelease(1.0 / v.release) {}
    // Rises linearly to 1, then falls along a square curve to the sustain level. With sustain 0.7,
    // halfway through the decay gives 0.7 + 0.3 * 0.25 = 0.775.
    double held(double t) const {
        if (t < attack) return t * invAttack;
        t -= attack;
        if (t < decay) {
            double x = 1.0 - t * invDecay;
            return sustain + (1.0 - sustain) * x * x;
        }
        return sustain;
    }
    // levelAtGate: held(gate), passed in so it is computed once per note
    double at(double t, double gate, double levelAtGate) const {
        if (t < gate) return held(t);
        double r = (t - gate) * invRelease;
        if (r >= 1.0) return 0.0;
        double x = 1.0 - r;
        return levelAtGate * x * x;
    }
};

struct Osc {
    uint32_t phase = 0, mod = 0;
    uint32_t noise = 0x9E3779B9u;
};

// inc: phase step per sample; env scales the fm depth, so bells mellow as they fade.
double oscillate(const RecipeVoice& v, double fmDepth, Osc& o, uint32_t inc, double env) {
    double out = 0;
    switch (v.wave) {
        case Wave::Sine:
            out = kSine(o.phase);
            break;
        case Wave::Triangle:
            out = 4.0 * std::abs(o.phase * kInvPhaseOne - 0.5) - 1.0;
            break;
        case Wave::Saw: {
            double t = o.phase * kInvPhaseOne, dt = inc * kInvPhaseOne;
            out = 2.0 * t - 1.0 - polyBlep(t, dt, 1.0 / dt);
            break;
        }
        case Wave::Square: {
            double t = o.phase * kInvPhaseOne, dt = inc * kInvPhaseOne, invDt = 1.0 / dt;
            out = t < v.duty ? 1.0 : -1.0;
            out += polyBlep(t, dt, invDt);
            // Phase measured from the falling edge at duty: with duty 0.25, t = 0.25 gives 1.0,
            // which wraps to 0. This edge goes down, so its correction is subtracted.
            double shifted = t + 1.0 - v.duty;
            out -= polyBlep(shifted >= 1.0 ? shifted - 1.0 : shifted, dt, invDt);
            break;
        }
        case Wave::Noise:
            // The state wraps modulo 2^32 and its top 24 bits are scaled to -1 up to just below 1.
            // The phase step plays no part, so a noise note's pitch does not change its sound.
            o.noise = o.noise * 1664525u + 1013904223u;
            out = (o.noise >> 8) * (1.0 / 8388608.0) - 1.0;
            break;
        case Wave::Fm: {
            double offset = fmDepth * env * kSine(o.mod);  // in cycles, |offset| < depth
            // The signed 64-bit step makes a negative offset wrap to the matching earlier phase.
            out = kSine(o.phase + static_cast<uint32_t>(static_cast<int64_t>(offset * kPhaseOne)));
            o.mod += static_cast<uint32_t>(inc * v.fmRatio);
            break;
        }
    }
    o.phase += inc;
    return out;
}

struct Stereo {
    std::vector<float> l, r;
    size_t frames() const { return l.size(); }
};

// One note (all members of a chord) as mono samples from its start, before panning.
std::vector<float> renderNote(const RecipeVoice& v, const RecipeNote& n, double spb, double sr) {
    const Envelope env(v);
    const double gate = n.length * spb, invSr = 1.0 / sr;
    const double levelAtGate = env.held(gate);
    auto count = static_cast<int64_t>(std::ceil((gate + v.release) * sr));
    // A percussive note (no sustain) is silent once it has decayed, whatever its length.
    if (v.sustain <= 0.0 && gate >= v.attack + v.decay)
        count = std::min(count, static_cast<int64_t>(std::ceil((v.attack + v.decay) * sr)) + 1);
    std::vector<float> out(static_cast<size_t>(std::max<int64_t>(count, 0)), 0.0f);
    const int copies = v.detuneCents != 0 ? 2 : 1;
    const double detune = std::exp2(v.detuneCents / 1200.0);
    // Dividing by the root of the chord size keeps chords near the loudness of a single note: each
    // of four members gets half the amplitude.
    const double amp = v.gain * n.velocity / std::sqrt(static_cast<double>(n.freqs.size())) / copies;
    const double lpA = v.cutoff > 0 ? 1.0 - std::exp(-kTwoPi * v.cutoff / sr) : 1.0;
    const double hpA = v.highpass > 0 ? 1.0 - std::exp(-kTwoPi * v.highpass / sr) : 0.0;
    const double fmDepth = v.fmIndex / kTwoPi;
    const double invGate = gate > 0 ? 1.0 / gate : 0.0;

    for (size_t k = 0; k < n.freqs.size(); ++k) {
        const double f0 = n.freqs[k], f1 = n.glideTo.empty() ? f0 : n.glideTo[k];
        const bool glide = f1 != f0, vibrato = v.vibratoDepth > 0;
        // Glides are linear in octaves, as pitch is heard: 110 to 220 Hz passes about 155.6 Hz
        // halfway, not 165.
        const double glideLog = glide ? std::log2(f1 / f0) : 0.0;
        std::array<Osc, 2> osc{};
        // Each chord member and each detuned copy gets its own noise seed; equal seeds would only
        // add up to the same noise, louder.
        osc[1].noise = 0x2545F491u + static_cast<uint32_t>(k);
        osc[0].noise += static_cast<uint32_t>(k * 7919);
        double lp1 = 0, lp2 = 0, hp = 0;
        auto inc = static_cast<uint32_t>(f0 * invSr * kPhaseOne);
        for (int64_t i = 0; i < count; ++i) {
            double t = i * invSr;
            double e = env.at(t, gate, levelAtGate);
            if (glide || vibrato) {
                // The glide arrives when the gate ends, and the cap holds the target pitch through
                // the release.
                double octaves = glide ? glideLog * std::min(1.0, t * invGate) : 0.0;
                // Vibrato eases in, as a player would add it to a held note.
                if (vibrato)
                    octaves +=
                        v.vibratoDepth * std::min(1.0, t * 4.0) * kSine(toPhase(v.vibratoRate * t)) / 12.0;
                inc = static_cast<uint32_t>(f0 * std::exp2(octaves) * invSr * kPhaseOne);
            }
            double s = oscillate(v, fmDepth, osc[0], inc, e);
            if (copies == 2) s += oscillate(v, fmDepth, osc[1], static_cast<uint32_t>(inc * detune), e);
            if (v.cutoff > 0) {
                lp1 += lpA * (s - lp1);
                lp2 += lpA * (lp1 - lp2);
                s = lp2;
            }
            if (v.highpass > 0) {
                hp += hpA * (s - hp);
                s -= hp;
            }
            // The envelope comes after the filters, so whatever they still ring with fades out
            // with the note.
            out[static_cast<size_t>(i)] += static_cast<float>(s * e * amp);
        }
    }
    return out;
}

// Renders a voice's notes into the mix. Music repeats itself, so each distinct note is
// synthesized once and added wherever it occurs.
void renderVoice(const RecipeVoice& v, double spb, double sr, bool ring, Stereo& out) {
    // Equal-power panning, scaled so the centre leaves both sides at 1. Full left gives about
    // 1.414 and 0.
    const float panL = static_cast<float>(std::cos((v.pan + 1.0) * kTwoPi / 8.0) * std::sqrt(2.0));
    const float panR = static_cast<float>(std::sin((v.pan + 1.0) * kTwoPi / 8.0) * std::sqrt(2.0));
    const auto frames = static_cast<int64_t>(out.frames());
    // The key holds what differs between notes of one voice apart from their start. Voice settings
    // are not in it, so the map must not outlive this voice.
    std::map<std::tuple<std::vector<double>, std::vector<double>, double, double>, std::vector<float>> made;
    for (const auto& n : v.notes) {
        auto key = std::make_tuple(n.freqs, n.glideTo, n.length, n.velocity);
        auto it = made.find(key);
        if (it == made.end()) it = made.emplace(key, renderNote(v, n, spb, sr)).first;
        const std::vector<float>& note = it->second;
        int64_t at = std::llround(n.start * spb * sr);
        if (ring) at %= frames;
        for (size_t i = 0; i < note.size(); ++i, ++at) {
            if (at >= frames) {
                if (!ring) break;
                at -= frames;
            }
            out.l[static_cast<size_t>(at)] += note[i] * panL;
            out.r[static_cast<size_t>(at)] += note[i] * panR;
        }
    }
}

// Feedback echo; on a ring it runs over the loop until the feedback has died away.
void applyEcho(const SoundRecipe& r, double spb, double sr, Stereo& s) {
    auto d = static_cast<size_t>(std::llround(r.echoDelay * spb * sr));
    size_t n = s.frames();
    if (d == 0 || d >= n || r.echoMix <= 0) return;
    for (auto* ch : {&s.l, &s.r}) {
        std::vector<float> dry = *ch, wet(n, 0.0f);
        if (r.loop) {
            // Counts the echoes until the feedback falls to 0.001 and converts them to trips
            // around the loop. Feedback 0.5 needs about 9.97 echoes; with a delay of a quarter
            // loop that is 2.49 trips, rounded up to 3, plus 1.
            int passes =
                1 + static_cast<int>(std::ceil(std::log(0.001) / std::log(std::max(r.echoFeedback, 0.01)) *
                                               static_cast<double>(d) / n));
            passes = std::clamp(passes, 2, 12);
            for (int p = 0; p < passes; ++p)
                for (size_t i = 0; i < n; ++i) {
                    // The first d samples read from the loop's end, where wet holds the previous
                    // pass. Each pass overwrites wet rather than adding to it, so the passes
                    // settle on the echo of an endlessly repeating loop.
                    size_t j = i >= d ? i - d : i + n - d;
                    wet[i] = static_cast<float>(dry[j] + r.echoFeedback * wet[j]);
                }
        } else {
            for (size_t i = d; i < n; ++i)
                wet[i] = static_cast<float>(dry[i - d] + r.echoFeedback * wet[i - d]);
        }
        for (size_t i = 0; i < n; ++i) (*ch)[i] = static_cast<float>(dry[i] + r.echoMix * wet[i]);
    }
}

}  // namespace

Pcm synthesize(const SoundRecipe& r, int sampleRate) {
    Pcm pcm;
    pcm.sampleRate = sampleRate;
    pcm.channels = 2;
    pcm.loop = r.loop;
    const double sr = sampleRate, spb = 60.0 / r.tempo;

    double endSec = r.lengthBeats * spb;
    if (!r.loop) {
        for (const auto& v : r.voices)
            for (const auto& n : v.notes) endSec = std::max(endSec, (n.start + n.length) * spb + v.release);
        // Makes room for the echo to fade to 0.01: at feedback 0.5 that is about 6.64 + 1 delays,
        // with a cap of 20.
        if (r.echoDelay > 0 && r.echoMix > 0 && r.echoFeedback > 0) {
            double repeats = std::log(0.01) / std::log(std::max(r.echoFeedback, 0.01));
            endSec += r.echoDelay * spb * std::min(repeats + 1.0, 20.0);
        }
    }
    auto frames = static_cast<size_t>(std::ceil(endSec * sr));
    if (frames == 0) return pcm;
    Stereo mix;
    mix.l.assign(frames, 0.0f);
    mix.r.assign(frames, 0.0f);
    for (const auto& v : r.voices) renderVoice(v, spb, sr, r.loop, mix);
    applyEcho(r, spb, sr, mix);

    float peak = 0;
    for (size_t i = 0; i < frames; ++i) peak = std::max({peak, std::abs(mix.l[i]), std::abs(mix.r[i])});
    pcm.samples.resize(frames * 2);
    // A silent mix keeps its full length as zeros and avoids the division by peak below.
    if (peak <= 0) return pcm;
    double scale = r.volume * 32767.0 / peak;
    auto quantize = [scale](float v) {
        // The conversion truncates toward zero, so half a step is added away from zero to round to
        // the nearest value.
        double x = v * scale;
        return static_cast<int16_t>(x >= 0 ? x + 0.5 : x - 0.5);
    };
    for (size_t i = 0; i < frames; ++i) {
        pcm.samples[i * 2] = quantize(mix.l[i]);
        pcm.samples[i * 2 + 1] = quantize(mix.r[i]);
    }
    return pcm;
}

}  // namespace tw
