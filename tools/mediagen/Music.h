// The game's music: a 16-bar tune in A minor at 120 beats per minute (32 s),
// bass, arpeggio, pad, drums and, in the second half, a lead melody.
//
// Every note is rendered into a circular buffer, so a tail that rings past the
// last bar lands on the first: the end joins the start without a seam.
#pragma once

#include <vector>

const int MUSIC_BARS = 16;
const int BEATS_PER_BAR = 4;
const int SAMPLES_PER_BEAT = 22050;  // 120 beats per minute at 44.1 kHz

// Interleaved stereo frames, exactly MUSIC_BARS bars long, peak 0.6.
std::vector<float> MusicLoop();
