/// @class Joysticks
/// The engine's joystick service, beside the keyboard one: what each pad's
/// buttons, axes and hats are doing, as the event queue tells it.
///
/// The framework owns one. Open finds the pads present at start (pads plugged
/// in later are not looked for) and has SDL report them as events; the frame
/// loop hands every event to HandleEvent and calls BeginFrame before it reads
/// the queue. A pad counts from its first event too, so pads may be fed with
/// events alone (as the tests do on SDL's dummy drivers). What a pad's
/// buttons mean is the program's business; the service only numbers them.
#pragma once

#include <SDL.h>

class Joysticks {
public:
    static constexpr int MAX_PADS = 8;      ///< Pads followed at most.
    static constexpr int MAX_BUTTONS = 32;  ///< Buttons followed on each pad.
    static constexpr int MAX_AXES = 8;      ///< Axes followed on each pad.
    static constexpr int MAX_HATS = 4;      ///< Hats followed on each pad.

    /// A direction read from a hat or two axes.
    struct Direction {
        bool left;   ///< Pointing left.
        bool right;  ///< Pointing right.
        bool up;     ///< Pointing up.
        bool down;   ///< Pointing down.
    };

    /// No pad, nothing open.
    Joysticks();
    /// Closes what is open.
    ~Joysticks();
    Joysticks(const Joysticks&) = delete;
    Joysticks& operator=(const Joysticks&) = delete;

    /// Starts SDL's joystick subsystem and opens every pad present (at most
    /// MAX_PADS); false when the subsystem cannot start (then no pad is
    /// open, and events may still be handled).
    bool Open();
    /// Closes the pads and the subsystem; forgets every state.
    void Close();
    /// The name SDL gives the pad opened as index, or "" for none.
    const char* GetName(int pad) const;

    /// Call once a frame before the events are handled: a button pressed and
    /// let go again within one frame then still counts as down in it.
    void BeginFrame();
    /// Takes joystick events; others are ignored, as are pads, buttons, axes
    /// and hats beyond the MAX_ numbers.
    void HandleEvent(const SDL_Event& event);

    /// The pads opened, or the highest pad index seen in an event plus one.
    int GetCount() const;
    /// Down now or pressed at any time since BeginFrame. once: only if it was
    /// not down in the frame before as well.
    bool IsButtonDown(int pad, int button, bool once) const;
    /// The axis's last value, -32768 to 32767; 0 for a pad or axis never seen.
    Sint16 GetAxis(int pad, int axis) const;
    /// SDL_HAT_CENTERED or a combination of SDL_HAT_UP, _RIGHT, _DOWN, _LEFT.
    Uint8 GetHat(int pad, int hat) const;
    /// Where the pad points: any hat, or axes 0 (left, right) and 1 (up, down)
    /// when beyond deadZone (a value from 0 to 32767) from the centre.
    Direction GetDirection(int pad, int deadZone) const;

private:
    struct Pad {
        Uint32 buttons;
        // Pressed since BeginFrame, and down in the frame before.
        Uint32 pressed;
        Uint32 before;
        Sint16 axes[MAX_AXES];
        Uint8 hats[MAX_HATS];
    };
    const Pad* Find(int pad) const;
    void Seen(int pad);

    Pad pads[MAX_PADS];
    SDL_Joystick* opened[MAX_PADS];
    // SDL's device index of each opened pad.
    int indices[MAX_PADS];
    int openedCount;
    int seenCount;
    bool subsystemStarted;
};
