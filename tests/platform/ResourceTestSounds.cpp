/*
 * Checks sounds by their measured length, loudness and sample steps, and checks the recipe text
 * they can be described in. The first tests ask a shared library without a disk cache for named
 * sounds and pass them through measure or look at their first and last samples. The later ones
 * call noteFrequency, parseSoundRecipe and synthesize directly, where small recipes give results
 * that can be worked out by hand. Samples are 16 bit and interleaved by channel.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/resources/ResourceLibrary.h"
#include "platform/resources/SoundRecipe.h"
#include "platform/resources/SoundSynth.h"

namespace tw {
namespace {

struct Level {
    double seconds = 0, rms = 0;
    int peak = 0;
};

Level measure(const Pcm& p) {
    Level l;
    double sum = 0;
    for (int16_t s : p.samples) {
        // Widened to int first, because the magnitude of -32768 does not fit in 16 bits.
        l.peak = std::max(l.peak, std::abs(static_cast<int>(s)));
        sum += static_cast<double>(s) * s;
    }
    l.rms = p.samples.empty() ? 0 : std::sqrt(sum / p.samples.size());
    // The sample count covers all channels, so 88200 samples in 2 channels at 44100 Hz last one
    // second.
    l.seconds = static_cast<double>(p.samples.size()) / p.channels / p.sampleRate;
    return l;
}

ResourceLibrary& lib() {
    static ResourceLibrary l(TWINLINE_ASSET_DIR, "");
    return l;
}

struct Slot {
    const char* name;
    double minSeconds, maxSeconds;
};

TEST(ResourceSounds, EverySlotIsAShortAudibleUnclippedEffect) {
    const Slot slots[] = {
        {"touch", 0.02, 0.2},         {"catchedGold", 0.1, 1.5},    {"clickOut", 0.05, 0.6},
        {"collectDiamond", 0.1, 1.5}, {"catchedDiamond", 0.1, 1.5}, {"catchedRock", 0.1, 0.8},
        {"timeTick", 0.02, 0.25},     {"gameOver", 1.0, 5.0},       {"victory", 1.0, 5.0},
    };
    for (const auto& s : slots) {
        ASSERT_TRUE(lib().hasSound(s.name)) << s.name;
        auto p = lib().sound(s.name);
        ASSERT_TRUE(p) << s.name;
        EXPECT_EQ(p->sampleRate, 44100);
        EXPECT_EQ(p->channels, 2);
        EXPECT_FALSE(p->loop) << s.name;
        Level l = measure(*p);
        EXPECT_GE(l.seconds, s.minSeconds) << s.name;
        EXPECT_LE(l.seconds, s.maxSeconds) << s.name;
        // The average level catches a sound that has one loud sample and is otherwise silent,
        // which the peak checks below would let through.
        EXPECT_GT(l.rms, 300) << s.name << " is nearly silent";
        EXPECT_LT(l.peak, 32000) << s.name << " clips";
        EXPECT_GT(l.peak, 8000) << s.name;
        // Effects start and end at rest, so they never click.
        EXPECT_LT(std::abs(p->samples.front()), 500) << s.name;
        EXPECT_LT(std::abs(p->samples.back()), 500) << s.name;
    }
}

TEST(ResourceSounds, MusicLoopsSeamlessly) {
    for (const char* name : {"bgMusic", "bgBattle", "bgSounds/0", "bgSounds/1"}) {
        ASSERT_TRUE(lib().hasSound(name)) << name;
        auto p = lib().sound(name);
        ASSERT_TRUE(p) << name;
        EXPECT_TRUE(p->loop) << name;
        Level l = measure(*p);
        EXPECT_GE(l.seconds, 8.0) << name;
        EXPECT_LE(l.seconds, 60.0) << name;
        EXPECT_GT(l.rms, 1000) << name;
        EXPECT_LT(l.peak, 32000) << name;
        // The jump from the last frame back to the first is no bigger than the music's own
        // ordinary sample-to-sample steps.
        const auto& s = p->samples;
        size_t frames = s.size() / 2;
        for (int ch = 0; ch < 2; ++ch) {
            std::vector<int> steps;
            // Frames hold two interleaved samples, so neighbours within one channel lie two apart.
            // Starting at 1 leaves the seam itself out of the ordinary steps.
            for (size_t i = 1; i < frames; ++i)
                steps.push_back(std::abs(s[i * 2 + ch] - s[(i - 1) * 2 + ch]));
            // Puts the 99.9th percentile in its sorted place without sorting the rest: 440999
            // steps give index 440558. Taking the largest step instead would let a single sharp
            // attack excuse an audible seam.
            std::nth_element(steps.begin(), steps.begin() + steps.size() * 999 / 1000, steps.end());
            int ordinary = steps[steps.size() * 999 / 1000];
            // s[ch] belongs to the first frame and the other sample to the last, the two that meet
            // when the loop repeats.
            int seam = std::abs(s[ch] - s[(frames - 1) * 2 + ch]);
            EXPECT_LE(seam, ordinary) << name << " channel " << ch;
        }
    }
}

TEST(ResourceSounds, UnknownNamesAreAbsent) {
    for (const char* name :
         {"", "nope", "bgSounds", "bgSounds/9", "../sounds/touch", "touch.json", "/touch"}) {
        EXPECT_FALSE(lib().hasSound(name)) << name;
        EXPECT_FALSE(lib().sound(name)) << name;
    }
}

TEST(ResourceSounds, NoteNames) {
    EXPECT_NEAR(*noteFrequency("A4"), 440.0, 1e-9);
    EXPECT_NEAR(*noteFrequency("C4"), 261.6256, 1e-3);
    // A sharp and the flat of the note above it are the same pitch in equal temperament, so both
    // spellings must agree.
    EXPECT_NEAR(*noteFrequency("A#3"), *noteFrequency("Bb3"), 1e-9);
    EXPECT_NEAR(*noteFrequency("A5"), 880.0, 1e-9);
    for (const char* bad : {"", "H4", "A", "A#", "a4", "A4x", "C#-"}) EXPECT_FALSE(noteFrequency(bad)) << bad;
}

// The cases range from text that is not complete JSON to well-formed recipes with one bad part: an
// unknown note or wave, a length of zero, a chord combined with a glide, a loop that gives no
// length, or a tempo of zero.
TEST(ResourceSounds, MalformedRecipesAreRefused) {
    for (const char* text :
         {"", "[", "[]", "{}", R"({"voices": []})", R"({"voices": [{"notes": "H5"}]})",
          R"({"voices": [{"notes": 5}]})", R"({"voices": [{"notes": "C4/0"}]})",
          R"({"voices": [{"notes": "C4/x"}]})", R"({"voices": [{"wave": "harp", "notes": "C4"}]})",
          R"({"voices": [{"notes": "C4+E4>G4"}]})", R"({"loop": true, "voices": [{"notes": "C4"}]})",
          R"({"tempo": 0, "voices": [{"notes": "C4"}]})",
          R"({"volume": "loud", "voices": [{"notes": "C4"}]})"}) {
        EXPECT_FALSE(parseSoundRecipe(text, "test")) << text;
    }
}

TEST(ResourceSounds, RecipeTimingAndLoopWrap) {
    // Two beats at 120 bpm is one second; the volume is the result's peak.
    auto r = parseSoundRecipe(R"({"tempo": 120, "volume": 0.5,
        "voices": [{"wave": "sine", "release": 0.05, "notes": "A4/1 -/0.5 C5>E5/0.5*0.5"}]})",
                              "test");
    ASSERT_TRUE(r);
    // The rest between the notes takes up time but is not stored as a note. It moves the second
    // note to beat 1 + 0.5 = 1.5.
    ASSERT_EQ(r->voices[0].notes.size(), 2u);
    EXPECT_DOUBLE_EQ(r->voices[0].notes[1].start, 1.5);
    EXPECT_DOUBLE_EQ(r->voices[0].notes[1].velocity, 0.5);
    Pcm p = synthesize(*r);
    // One second of notes plus the release of 0.05 makes 1.05 seconds, or 46305 frames of two
    // samples each.
    EXPECT_EQ(p.samples.size(), static_cast<size_t>(std::ceil(1.05 * 44100)) * 2);
    EXPECT_NEAR(measure(p).peak, 0.5 * 32767, 2);

    // A note held over the end of a loop continues at its start.
    auto loop = parseSoundRecipe(R"({"loop": true, "length": 1,
        "voices": [{"wave": "sine", "attack": 0.01, "release": 0.01, "at": 0.75, "notes": "A4/0.5"}]})",
                                 "test");
    ASSERT_TRUE(loop);
    Pcm l = synthesize(*loop);
    ASSERT_EQ(l.samples.size(), 44100u * 2);
    int early = 0;
    // Looks at the left channel of the first fifth of a second. The only note starts at 0.75, so
    // this stretch would be silent if its tail were cut off at the loop's end.
    for (size_t i = 0; i < 44100 / 5; ++i)
        early = std::max(early, std::abs(static_cast<int>(l.samples[i * 2])));
    EXPECT_GT(early, 10000);
}

}  // namespace
}  // namespace tw
