// Watches every screen flip the program makes, for tests that must see what
// was on the display at each flip (a loading bar growing entry by entry).
//
// It works by standing in for SDL_Flip in the test binary and passing each
// call on to SDL, so it sees double-buffered screens (test::SmallSettings
// keeps the default double buffering). One recorder at a time.
#pragma once

#include <SDL.h>

#include <vector>

namespace test {

class FlipRecorder {
public:
    // probe is called with the screen at each flip, before SDL gets it; its
    // results are kept in order.
    using Probe = int (*)(SDL_Surface* screen);
    explicit FlipRecorder(Probe probe);
    ~FlipRecorder();
    FlipRecorder(const FlipRecorder&) = delete;
    FlipRecorder& operator=(const FlipRecorder&) = delete;

    const std::vector<int>& Values() const { return values; }
    int Flips() const { return static_cast<int>(values.size()); }

    // Called by the SDL_Flip stand-in.
    static void Record(SDL_Surface* screen);

private:
    Probe probe;
    std::vector<int> values;
};

// A probe for the resource manager's loading bar: the bar's width when the
// screen is all black but for a white bar 10 pixels high along the bottom
// edge from x 0 (width 0: all black); -1 when the screen shows anything else.
int LoadingBarWidth(SDL_Surface* screen);

}  // namespace test
