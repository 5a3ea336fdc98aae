/*
 * Synthesizes a looping stereo track, one note at a time, from tables of chords and melody notes.
 * The Add functions walk the bars or the melody, render mono voices through Voice or NoiseHit, and
 * sum them into one Mix at frames computed by FrameAt. The mix is circular, so a voice running
 * past the end continues at the beginning and the loop has no cut-off tails. Once the parts are
 * summed, MusicLoop saturates, interleaves and normalizes the result.
 */
#include "Music.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "Random.h"
#include "Sound.h"

namespace {

const float TWO_PI = 6.28318531f;
const int LOOP_FRAMES = MUSIC_BARS * BEATS_PER_BAR * SAMPLES_PER_BEAT;

// Equal temperament with note 69 at 440 Hz: twelve steps down, note 57 gives 220 Hz. Fractions are
// allowed, which PadNote uses for its detuning.
float NoteHz(float midi) {
    return 440.0f * std::pow(2.0f, (midi - 69.0f) / 12.0f);
}

// Pitches are MIDI note numbers. The minor chord on 40 has 55 as its lowest voice, while the last
// two bars raise it to 56, the leading note that pulls back to the A minor of the first bar.
struct Chord {
    int bass;      // the root, low
    int voice[3];  // the pad's three notes, closely voiced
};

// A minor: i VI III VII twice, then VI VII v i VI VII V V back into the top.
const Chord PROGRESSION[MUSIC_BARS] = {
    {45, {57, 60, 64}}, {41, {57, 60, 65}}, {48, {55, 60, 64}}, {43, {55, 59, 62}},
    {45, {57, 60, 64}}, {41, {57, 60, 65}}, {48, {55, 60, 64}}, {43, {55, 59, 62}},
    {41, {57, 60, 65}}, {43, {55, 59, 62}}, {40, {55, 59, 64}}, {45, {57, 60, 64}},
    {41, {57, 60, 65}}, {43, {55, 59, 62}}, {40, {56, 59, 64}}, {40, {56, 59, 64}},
};

// Bars and beats count from 0, and both the start within the bar and the length are in beats.
struct Note {
    int bar;
    float beat;
    float beats;
    int midi;
};

// The lead of the second half.
const Note MELODY[] = {
    {8, 0.0f, 1.0f, 72},  {8, 1.0f, 1.0f, 77},  {8, 2.0f, 2.0f, 81},  {9, 0.0f, 1.5f, 79},
    {9, 1.5f, 0.5f, 77},  {9, 2.0f, 2.0f, 74},  {10, 0.0f, 1.0f, 76}, {10, 1.0f, 1.0f, 79},
    {10, 2.0f, 1.0f, 83}, {10, 3.0f, 1.0f, 79}, {11, 0.0f, 3.0f, 81}, {11, 3.0f, 1.0f, 76},
    {12, 0.0f, 1.0f, 77}, {12, 1.0f, 1.0f, 81}, {12, 2.0f, 1.0f, 84}, {12, 3.0f, 1.0f, 81},
    {13, 0.0f, 1.5f, 83}, {13, 1.5f, 0.5f, 81}, {13, 2.0f, 2.0f, 79}, {14, 0.0f, 2.0f, 80},
    {14, 2.0f, 2.0f, 83}, {15, 0.0f, 4.0f, 76},
};

// Stereo mix into the circular loop.
class Mix {
public:
    Mix() : left(LOOP_FRAMES, 0.0f), right(LOOP_FRAMES, 0.0f) {}

    // Adds a mono voice that starts at frame start, placed by pan (-1 left .. 1 right).
    void Add(const std::vector<float>& voice, long start, float gain, float pan) {
        // Equal-power panning: the squares of the two gains add up to gain squared, so a voice
        // keeps its loudness wherever it sits. Pan 0 gives 0.707 of the gain on both sides, pan
        // 0.35 about 0.57 left and 0.82 right.
        const float l = gain * std::sqrt(0.5f * (1.0f - pan));
        const float r = gain * std::sqrt(0.5f * (1.0f + pan));
        for (size_t i = 0; i < voice.size(); ++i) {
            // Wrapping lets the release and echoes of the last bar ring into the first, as they
            // will when the loop repeats.
            const size_t at = static_cast<size_t>((start + static_cast<long>(i)) % LOOP_FRAMES);
            left[at] += voice[i] * l;
            right[at] += voice[i] * r;
        }
    }

    std::vector<float> left;
    std::vector<float> right;
};

// Whole bars are exact integers and only the beat part is rounded, so rounding errors don't build
// up over the loop. With bar 0 it also serves as a length, as in the echo delays.
long FrameAt(int bar, float beat) {
    return static_cast<long>(bar) * BEATS_PER_BAR * SAMPLES_PER_BEAT +
           std::lround(beat * SAMPLES_PER_BEAT);
}

// A voice with an attack, a held part ending at gate (seconds) and an
// exponential release, shaped by a tone function of time.
std::vector<float> Voice(float attack, float gate, float release,
                         const std::function<float(float)>& tone) {
    const int n = static_cast<int>((gate + release) * SAMPLE_RATE);
    std::vector<float> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / SAMPLE_RATE;
        // The attack must be above zero: the first sample has t = 0, and 0 / 0 would put a NaN
        // into the mix.
        float env = std::min(1.0f, t / attack);
        if (t > gate) {
            // A fifth of the release is the time constant, so the level is down to e^-5, under 1
            // percent, when the voice ends.
            env *= std::exp(-(t - gate) / (release / 5.0f));
        }
        // The last samples ramp to zero so no voice ever stops on a step.
        const float tail = std::min(1.0f, static_cast<float>(n - i) / 64.0f);
        out[static_cast<size_t>(i)] = tone(t) * env * tail;
    }
    return out;
}

// The overtones die away sooner than the fundamental, so the note starts bright and turns dull,
// while pluck falls from full level towards 0.55.
std::vector<float> BassNote(int midi, float length) {
    const float hz = NoteHz(static_cast<float>(midi));
    return Voice(0.004f, length, 0.06f, [hz](float t) {
        const float p = TWO_PI * hz * t;
        const float pluck = 0.55f + 0.45f * std::exp(-t / 0.08f);
        return pluck * (std::sin(p) + 0.35f * std::sin(2.0f * p) * std::exp(-t / 0.12f) +
                        0.12f * std::sin(3.0f * p) * std::exp(-t / 0.06f));
    });
}

std::vector<float> ArpNote(int midi) {
    const float hz = NoteHz(static_cast<float>(midi));
    // The held part lasts only 20 ms, so nearly the whole note is release, with a time constant of
    // 60 ms.
    return Voice(0.003f, 0.02f, 0.3f, [hz](float t) {
        const float p = TWO_PI * hz * t;
        // A soft square: the first odd partials, the upper ones fading fast.
        return std::sin(p) +
               std::exp(-t / 0.05f) * (0.3f * std::sin(3.0f * p) + 0.12f * std::sin(5.0f * p));
    });
}

std::vector<float> PadNote(int midi, float detuneCents, float length) {
    // A hundred cents make one semitone: 5 cents below note 57 is note 56.95.
    const float hz = NoteHz(static_cast<float>(midi) + detuneCents / 100.0f);
    return Voice(0.35f, length, 0.6f, [hz](float t) {
        const float p = TWO_PI * hz * t;
        float sum = 0.0f;
        for (int k = 1; k <= 8; ++k) {
            // Higher partials weaken by both the exponential and the division by k: the first gets
            // about 0.72, the second 0.26.
            sum += std::sin(k * p) * std::exp(-k / 3.0f) / static_cast<float>(k);
        }
        return sum;
    });
}

std::vector<float> LeadNote(int midi, float length) {
    const float hz = NoteHz(static_cast<float>(midi));
    // The hold ends 50 ms before the written length, so a note is already fading when the next one
    // begins. The length must therefore be longer than that.
    return Voice(0.02f, length - 0.05f, 0.25f, [hz](float t) {
        const float vibrato = t > 0.18f ? 0.004f * std::sin(TWO_PI * 5.0f * t) : 0.0f;
        const float p = TWO_PI * hz * t * (1.0f + vibrato);
        const float swell = 0.8f + 0.2f * std::exp(-t / 0.2f);
        return swell * (std::sin(p) + 0.22f * std::sin(2.0f * p) + 0.08f * std::sin(3.0f * p));
    });
}

std::vector<float> Kick() {
    return Voice(0.001f, 0.05f, 0.3f, [](float t) {
        // The phase of a pitch falling from 138 Hz to 48 Hz, integrated so the
        // sweep has no jumps.
        const float phase = TWO_PI * (48.0f * t + 90.0f * 0.035f * (1.0f - std::exp(-t / 0.035f)));
        return std::sin(phase) * std::exp(-t / 0.16f);
    });
}

// Makes both snare and hat: noise limited to a band between the cuts, plus a 190 Hz tone scaled by
// body, which is 0 for the hat. The same seed gives the same hit.
std::vector<float> NoiseHit(uint32_t seed, float seconds, float decay, float lowCut, float highCut,
                            float body) {
    Random rng(seed);
    const int n = static_cast<int>(seconds * SAMPLE_RATE);
    std::vector<float> out(static_cast<size_t>(n));
    const float kHigh = 1.0f - std::exp(-TWO_PI * highCut / SAMPLE_RATE);
    const float kLow = 1.0f - std::exp(-TWO_PI * lowCut / SAMPLE_RATE);
    float smooth = 0.0f;
    float rumble = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / SAMPLE_RATE;
        // A one-pole low-pass removes what lies above highCut. A second one follows the rest below
        // lowCut, and subtracting it leaves the band between them.
        smooth += kHigh * (rng.Range(-1.0f, 1.0f) - smooth);
        rumble += kLow * (smooth - rumble);
        const float band = smooth - rumble;
        const float tone = body * std::sin(TWO_PI * 190.0f * t) * std::exp(-t / 0.05f);
        const float tail = std::min(1.0f, static_cast<float>(n - i) / 64.0f);
        out[static_cast<size_t>(i)] =
            (band * std::exp(-t / decay) + tone) * std::min(1.0f, t / 0.001f) * tail;
    }
    return out;
}

void AddBass(Mix& mix) {
    // Semitones above the root, one per half beat: 12 is the octave and 7 the fifth. Over the
    // first bass note the bar runs 45 45 57 45 45 52 57 52.
    const int pattern[8] = {0, 0, 12, 0, 0, 7, 12, 7};
    for (int bar = 0; bar < MUSIC_BARS; ++bar) {
        for (int step = 0; step < 8; ++step) {
            const int midi = PROGRESSION[bar].bass + pattern[step];
            mix.Add(BassNote(midi, 0.2f), FrameAt(bar, step * 0.5f), 0.34f, 0.0f);
        }
    }
}

void AddArpeggio(Mix& mix) {
    const int order[8] = {0, 1, 2, 3, 4, 3, 2, 1};
    for (int bar = 0; bar < MUSIC_BARS; ++bar) {
        const Chord& chord = PROGRESSION[bar];
        // The chord an octave up, extended by its two lowest notes another octave higher. Notes 57
        // 60 64 become 69 72 76 81 84, and order climbs and descends them twice per bar without
        // repeating the top.
        const int tones[5] = {chord.voice[0] + 12, chord.voice[1] + 12, chord.voice[2] + 12,
                              chord.voice[0] + 24, chord.voice[1] + 24};
        for (int step = 0; step < 16; ++step) {
            const std::vector<float> note = ArpNote(tones[order[step % 8]]);
            const long at = FrameAt(bar, step * 0.25f);
            mix.Add(note, at, 0.085f, 0.35f);
            // A dotted-eighth echo on the other side widens the picture.
            mix.Add(note, at + FrameAt(0, 0.75f), 0.035f, -0.5f);
        }
    }
}

void AddPad(Mix& mix) {
    // The held part fills one bar, so a chord's 0.6 s release overlaps the slow attack of the next
    // and the two crossfade.
    const float length = BEATS_PER_BAR * SAMPLES_PER_BEAT / static_cast<float>(SAMPLE_RATE);
    for (int bar = 0; bar < MUSIC_BARS; ++bar) {
        for (int v = 0; v < 3; ++v) {
            const int midi = PROGRESSION[bar].voice[v];
            // Each note sounds twice, 5 cents flat on the left and 5 cents sharp on the right. The
            // slight difference in pitch makes the pad drift and sound wide.
            mix.Add(PadNote(midi, -5.0f, length), FrameAt(bar, 0.0f), 0.05f, -0.6f);
            mix.Add(PadNote(midi, 5.0f, length), FrameAt(bar, 0.0f), 0.05f, 0.6f);
        }
    }
}

void AddLead(Mix& mix) {
    const float beatSeconds = SAMPLES_PER_BEAT / static_cast<float>(SAMPLE_RATE);
    for (const Note& note : MELODY) {
        const std::vector<float> voice = LeadNote(note.midi, note.beats * beatSeconds);
        const long at = FrameAt(note.bar, note.beat);
        // The dry note is followed by two echoes, 0.75 and 1.5 beats later, each weaker than the
        // one before and on the opposite side.
        mix.Add(voice, at, 0.16f, -0.1f);
        mix.Add(voice, at + FrameAt(0, 0.75f), 0.06f, 0.5f);
        mix.Add(voice, at + FrameAt(0, 1.5f), 0.025f, -0.5f);
    }
}

void AddDrums(Mix& mix) {
    // Each drum is rendered once and added many times, since its hits differ only in position and
    // gain.
    const std::vector<float> kick = Kick();
    const std::vector<float> snare = NoiseHit(0x5a4eu, 0.25f, 0.08f, 300.0f, 5000.0f, 0.5f);
    const std::vector<float> hat = NoiseHit(0x4a7u, 0.08f, 0.022f, 5000.0f, 14000.0f, 0.0f);
    for (int bar = 0; bar < MUSIC_BARS; ++bar) {
        mix.Add(kick, FrameAt(bar, 0.0f), 0.5f, 0.0f);
        mix.Add(kick, FrameAt(bar, 2.0f), 0.5f, 0.0f);
        // The second half, where the lead plays, gets an extra, softer kick half a beat after the
        // third beat.
        if (bar >= MUSIC_BARS / 2) {
            mix.Add(kick, FrameAt(bar, 2.5f), 0.32f, 0.0f);
        }
        mix.Add(snare, FrameAt(bar, 1.0f), 0.3f, -0.1f);
        mix.Add(snare, FrameAt(bar, 3.0f), 0.3f, -0.1f);
        for (int step = 0; step < 4; ++step) {
            mix.Add(hat, FrameAt(bar, step + 0.5f), 0.22f, 0.3f);
        }
    }
}

}  // namespace

std::vector<float> MusicLoop() {
    Mix mix;
    AddBass(mix);
    AddPad(mix);
    AddArpeggio(mix);
    AddLead(mix);
    AddDrums(mix);
    // Left and right samples alternate, so the vector holds two floats per frame.
    std::vector<float> out(static_cast<size_t>(LOOP_FRAMES) * 2);
    for (int i = 0; i < LOOP_FRAMES; ++i) {
        // A gentle saturation keeps the loudest drum hits from poking out.
        out[static_cast<size_t>(i) * 2] = std::tanh(1.2f * mix.left[static_cast<size_t>(i)]);
        // The curve works on the finished sum, so it must follow the last Add. Quiet values pass
        // nearly in proportion, 0.1 becoming 0.119, while 1.0 is held to 0.834.
        out[static_cast<size_t>(i) * 2 + 1] = std::tanh(1.2f * mix.right[static_cast<size_t>(i)]);
    }
    // Left below full scale so the effects stand out over it and the mix keeps headroom.
    Normalize(out, 0.6f);
    return out;
}
