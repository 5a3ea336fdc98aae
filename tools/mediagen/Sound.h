// Sound files of the generator: a 16-bit PCM WAV writer and the two effects,
// synthesised from oscillators and noise at 44.1 kHz.
#pragma once

#include <string>
#include <vector>

const int SAMPLE_RATE = 44100;

// samples: interleaved frames in -1..1 (clipped). False when the file can't be written.
bool WriteWav(const std::string& path, const std::vector<float>& samples, int channels);
// Scales the samples so that the loudest reaches peak.
void Normalize(std::vector<float>& samples, float peak);

// Mono: a short falling "pew" with a soft click in front.
std::vector<float> ShootingSound();
// Mono: a thump under a burst of darkening noise with a few crackles.
std::vector<float> ExplosionSound();
