/*
 * Synthesises the shot and explosion effects as mono float samples and writes sample arrays as
 * 16-bit WAV files. Each effect gives Render a function that yields one sample per call and
 * carries its oscillator phases and filter levels from call to call. The result is faded out and
 * then normalised, in that order. The random generators start from fixed seeds, so changing the
 * number or order of draws changes the sound.
 */
#include "Sound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>

#include "Random.h"

namespace {

const float TWO_PI = 6.28318531f;

// Writes the lowest byte first whatever the host's byte order, as WAV requires: 300 in two bytes
// becomes 2c 01.
void PutLe(std::vector<unsigned char>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xff));
    }
}

// The smoothing factor of a one-pole low-pass at cutoff hz.
float LowPassFactor(float hz) {
    // The result lies between 0 and 1 for a positive cutoff and is used as level += factor *
    // (input - level). At 44.1 kHz, 3000 Hz gives about 0.35.
    return 1.0f - std::exp(-TWO_PI * hz / static_cast<float>(SAMPLE_RATE));
}

// Ramps the last ms milliseconds down to silence, so the sound ends without a click.
void FadeOut(std::vector<float>& samples, float ms) {
    // Limited to the sound's length for very short sounds. Counting from the end, i = 0 makes the
    // last sample exactly 0.
    const size_t n = std::min(samples.size(), static_cast<size_t>(ms * SAMPLE_RATE / 1000.0f));
    for (size_t i = 0; i < n; ++i) {
        samples[samples.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(n);
    }
}

}  // namespace

// For stereo the samples must be interleaved, and their number counts both channels. The file is
// assembled in memory first, with sizes that must match the 44-byte header.
bool WriteWav(const std::string& path, const std::vector<float>& samples, int channels) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<unsigned char> bytes;
    bytes.reserve(44 + dataBytes);
    const char* riff = "RIFF";
    bytes.insert(bytes.end(), riff, riff + 4);
    // The RIFF size leaves out the first 8 bytes of the file: 44 + dataBytes - 8.
    PutLe(bytes, 36 + dataBytes, 4);
    const char* wave = "WAVEfmt ";
    bytes.insert(bytes.end(), wave, wave + 8);
    PutLe(bytes, 16, 4);  // size of the format block
    PutLe(bytes, 1, 2);   // PCM
    PutLe(bytes, static_cast<uint32_t>(channels), 2);
    PutLe(bytes, SAMPLE_RATE, 4);
    PutLe(bytes, static_cast<uint32_t>(SAMPLE_RATE * channels * 2), 4);
    PutLe(bytes, static_cast<uint32_t>(channels * 2), 2);
    PutLe(bytes, 16, 2);  // bits per sample
    const char* data = "data";
    bytes.insert(bytes.end(), data, data + 4);
    PutLe(bytes, dataBytes, 4);
    for (float s : samples) {
        // Without the clamp, louder samples would not fit into 16 bits. Full scale is symmetric,
        // from -32767 to 32767.
        const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        PutLe(bytes, static_cast<uint32_t>(static_cast<int16_t>(v)) & 0xffffu, 2);
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write; its result also
    // reveals data that could not be flushed.
    return std::fclose(file) == 0 && written;
}

void Normalize(std::vector<float>& samples, float peak) {
    float loudest = 0.0f;
    for (float s : samples) {
        loudest = std::max(loudest, std::fabs(s));
    }
    // Silence and an empty vector have no peak to scale by and stay unchanged.
    if (loudest <= 0.0f) {
        return;
    }
    for (float& s : samples) {
        s *= peak / loudest;
    }
}

namespace {
// Renders seconds of mono sound: next gives the sample at time t, called in
// time order, so it may keep oscillator and filter state between calls.
std::vector<float> Render(float seconds, const std::function<float(float)>& next) {
    std::vector<float> out(static_cast<size_t>(seconds * SAMPLE_RATE));
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = next(static_cast<float>(i) / SAMPLE_RATE);
    }
    return out;
}
}  // namespace

std::vector<float> ShootingSound() {
    Random rng(0x5407u);
    float phase = 0.0f;
    float subPhase = 0.0f;
    float click = 0.0f;
    const float clickSmooth = LowPassFactor(3000.0f);
    std::vector<float> out = Render(0.24f, [&](float t) {
        // The pitch falls from 1760 Hz towards 260 Hz. The phase is summed step by step because a
        // changing frequency multiplied by t would give the wrong pitch.
        const float freq = 260.0f + 1500.0f * std::exp(-t / 0.045f);
        phase += TWO_PI * freq / SAMPLE_RATE;
        subPhase += TWO_PI * 140.0f / SAMPLE_RATE;
        const float tone =
            std::sin(phase) + 0.3f * std::sin(2.0f * phase) + 0.12f * std::sin(3.0f * phase);
        const float attack = std::min(1.0f, t / 0.002f);
        // Low-passed noise that dies within a few milliseconds. It bypasses the attack ramp, so
        // the shot starts sharply.
        click += clickSmooth * (rng.Range(-1.0f, 1.0f) - click);
        const float sub = 0.3f * std::sin(subPhase) * std::exp(-t / 0.05f);
        return tone * attack * std::exp(-t / 0.07f) + sub * attack +
               1.2f * click * std::exp(-t / 0.005f);
    });
    // Fading first lets Normalize measure the final samples, so the peak is really reached.
    FadeOut(out, 12.0f);
    Normalize(out, 0.7f);
    return out;
}

std::vector<float> ExplosionSound() {
    Random rng(0xe3b1u);
    float low1 = 0.0f;
    float low2 = 0.0f;
    float thumpPhase = 0.0f;
    float crackle = 0.0f;
    std::vector<float> out = Render(0.95f, [&](float t) {
        // The noise darkens as the blast dies away.
        const float k = LowPassFactor(220.0f + 3600.0f * std::exp(-t / 0.12f));
        // Two low-passes in series cut the highs more steeply than one.
        low1 += k * (rng.Range(-1.0f, 1.0f) - low1);
        low2 += k * (low1 - low2);
        const float attack = std::min(1.0f, t / 0.003f);
        const float env = attack * (0.65f * std::exp(-t / 0.18f) + 0.35f * std::exp(-t / 0.5f));
        thumpPhase += TWO_PI * (35.0f + 70.0f * std::exp(-t / 0.25f)) / SAMPLE_RATE;
        const float thump = attack * 0.9f * std::sin(thumpPhase) * std::exp(-t / 0.22f);
        // At 44.1 kHz this adds about 53 random jumps per second. Each fades by the factor below,
        // halving roughly every 46 samples.
        if (t < 0.6f && rng.Uniform() < 0.0012f) {
            crackle += rng.Range(-1.0f, 1.0f);
        }
        crackle *= 0.985f;
        return 2.2f * low2 * env + thump + 0.25f * crackle * env;
    });
    FadeOut(out, 60.0f);
    Normalize(out, 0.8f);
    return out;
}
