#include "platform/resources/SoundSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace tw {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// Table sine: the synthesizer calls it for every sample of every oscillator.
struct SineTable {
    static constexpr int kSize = 4096;
    std::array<float, kSize + 1> v{};
    SineTable() {
        for (int i = 0; i <= kSize; ++i) v[i] = static_cast<float>(std::sin(kTwoPi * i / kSize));
    }
    // phase in cycles, any real value
    float operator()(double phase) const {
        double p = phase - std::floor(phase);
        double x = p * kSize;
        int i = static_cast<int>(x);
        float f = static_cast<float>(x - i);
        return v[i] + (v[i + 1] - v[i]) * f;
    }
};

const SineTable& sine() {
    static const SineTable t;
    return t;
}

// Band-limits the jumps of square and saw waves (polynomial BLEP).
double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double envelopeLevel(const RecipeVoice& v, double t) {
    if (t < v.attack) return t / v.attack;
    t -= v.attack;
    if (t < v.decay) {
        double x = 1.0 - t / v.decay;
        return v.sustain + (1.0 - v.sustain) * x * x;
    }
    return v.sustain;
}

double envelope(const RecipeVoice& v, double t, double gate) {
    if (t < gate) return envelopeLevel(v, t);
    double r = (t - gate) / v.release;
    if (r >= 1.0) return 0.0;
    double x = 1.0 - r;
    return envelopeLevel(v, gate) * x * x;
}

struct Osc {
    double phase = 0, mod = 0;
    uint32_t noise = 0x9E3779B9u;
};

double oscillate(const RecipeVoice& v, Osc& o, double freq, double env, double sr) {
    double dt = freq / sr;
    double out = 0;
    switch (v.wave) {
        case Wave::Sine:
            out = sine()(o.phase);
            break;
        case Wave::Triangle:
            out = 4.0 * std::abs(o.phase - 0.5) - 1.0;
            break;
        case Wave::Saw:
            out = 2.0 * o.phase - 1.0 - polyBlep(o.phase, dt);
            break;
        case Wave::Square: {
            out = o.phase < v.duty ? 1.0 : -1.0;
            out += polyBlep(o.phase, dt);
            double shifted = o.phase + 1.0 - v.duty;
            out -= polyBlep(shifted - std::floor(shifted), dt);
            break;
        }
        case Wave::Noise:
            o.noise = o.noise * 1664525u + 1013904223u;
            out = (o.noise >> 8) / 8388608.0 - 1.0;
            break;
        case Wave::Fm:
            out = sine()(o.phase + v.fmIndex * env * sine()(o.mod) / kTwoPi);
            o.mod += dt * v.fmRatio;
            o.mod -= std::floor(o.mod);
            break;
    }
    o.phase += dt;
    o.phase -= std::floor(o.phase);
    return out;
}

struct Stereo {
    std::vector<float> l, r;
    size_t frames() const { return l.size(); }
};

void renderNote(const RecipeVoice& v, const RecipeNote& n, double spb, double sr, bool ring, Stereo& out) {
    double gate = n.length * spb;
    auto start = static_cast<int64_t>(std::llround(n.start * spb * sr));
    auto count = static_cast<int64_t>(std::ceil((gate + v.release) * sr));
    double panL = std::cos((v.pan + 1.0) * kTwoPi / 8.0) * std::sqrt(2.0);
    double panR = std::sin((v.pan + 1.0) * kTwoPi / 8.0) * std::sqrt(2.0);
    int copies = v.detuneCents != 0 ? 2 : 1;
    double detune = std::exp2(v.detuneCents / 1200.0);
    double amp = v.gain * n.velocity / std::sqrt(static_cast<double>(n.freqs.size())) / copies;
    double lpA = v.cutoff > 0 ? 1.0 - std::exp(-kTwoPi * v.cutoff / sr) : 1.0;
    double hpA = v.highpass > 0 ? 1.0 - std::exp(-kTwoPi * v.highpass / sr) : 0.0;
    auto frames = static_cast<int64_t>(out.frames());

    for (size_t k = 0; k < n.freqs.size(); ++k) {
        double f0 = n.freqs[k], f1 = n.glideTo.empty() ? f0 : n.glideTo[k];
        std::array<Osc, 2> osc{};
        osc[1].noise = 0x2545F491u + static_cast<uint32_t>(k);
        osc[0].noise += static_cast<uint32_t>(k * 7919);
        double lp1 = 0, lp2 = 0, hp = 0;
        for (int64_t i = 0; i < count; ++i) {
            double t = i / sr;
            double env = envelope(v, t, gate);
            double f = f1 == f0 ? f0 : f0 * std::pow(f1 / f0, std::min(1.0, t / gate));
            if (v.vibratoDepth > 0) {
                // Vibrato eases in, as a player would add it to a held note.
                double depth = v.vibratoDepth * std::min(1.0, t / 0.25);
                f *= std::exp2(depth * sine()(v.vibratoRate * t) / 12.0);
            }
            double s = 0;
            for (int c = 0; c < copies; ++c)
                s += oscillate(v, osc[c], c == 0 ? f : f * detune, env, sr);
            if (v.cutoff > 0) {
                lp1 += lpA * (s - lp1);
                lp2 += lpA * (lp1 - lp2);
                s = lp2;
            }
            if (v.highpass > 0) {
                hp += hpA * (s - hp);
                s -= hp;
            }
            s *= env * amp;
            int64_t at = start + i;
            if (ring) {
                at %= frames;
            } else if (at >= frames) {
                break;
            }
            out.l[static_cast<size_t>(at)] += static_cast<float>(s * panL);
            out.r[static_cast<size_t>(at)] += static_cast<float>(s * panR);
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
            int passes = 1 + static_cast<int>(std::ceil(std::log(0.001) / std::log(std::max(r.echoFeedback, 0.01)) *
                                                          static_cast<double>(d) / n));
            passes = std::clamp(passes, 2, 12);
            for (int p = 0; p < passes; ++p)
                for (size_t i = 0; i < n; ++i) {
                    size_t j = (i + n - d) % n;
                    wet[i] = static_cast<float>(dry[j] + r.echoFeedback * wet[j]);
                }
        } else {
            for (size_t i = d; i < n; ++i) wet[i] = static_cast<float>(dry[i - d] + r.echoFeedback * wet[i - d]);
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
    for (const auto& v : r.voices)
        for (const auto& n : v.notes) renderNote(v, n, spb, sr, r.loop, mix);
    applyEcho(r, spb, sr, mix);

    float peak = 0;
    for (size_t i = 0; i < frames; ++i) peak = std::max({peak, std::abs(mix.l[i]), std::abs(mix.r[i])});
    pcm.samples.resize(frames * 2);
    if (peak <= 0) return pcm;
    double scale = r.volume * 32767.0 / peak;
    for (size_t i = 0; i < frames; ++i) {
        pcm.samples[i * 2] = static_cast<int16_t>(std::lround(mix.l[i] * scale));
        pcm.samples[i * 2 + 1] = static_cast<int16_t>(std::lround(mix.r[i] * scale));
    }
    return pcm;
}

}  // namespace tw
