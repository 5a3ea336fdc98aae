/*
 * Turns SDL joystick events into per-pad state that the getters read without calling SDL. Within a
 * frame, BeginFrame must run first, then HandleEvent for the queued events, then the queries,
 * because the press tracking is relative to the last BeginFrame. Open and Close manage the
 * devices, while the pads table is filled by events alone, so the state getters also work with
 * nothing opened.
 */
#include "Joysticks.h"

#include <cstring>

#include "platform/QuitSignal.h"

Joysticks::Joysticks()
    : pads(), opened(), indices(), openedCount(0), seenCount(0), subsystemStarted(false) {}

Joysticks::~Joysticks() {
    Close();
}

bool Joysticks::Open() {
    // Closing first lets Open be repeated without leaking handles or starting the subsystem twice.
    Close();
    int result;
    {
        Platform::QuitSignalsHeld held;
        result = SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    }
    if (result == -1) {
        return false;
    }
    subsystemStarted = true;
    const int present = SDL_NumJoysticks();
    for (int i = 0; i < present && openedCount < MAX_PADS; ++i) {
        opened[openedCount] = SDL_JoystickOpen(i);
        if (opened[openedCount] != nullptr) {
            indices[openedCount] = i;
            ++openedCount;
        }
    }
    seenCount = openedCount;
    SDL_JoystickEventState(SDL_ENABLE);
    return true;
}

void Joysticks::Close() {
    // Handles are closed while the subsystem still runs; subsystemStarted then allows one quit per
    // successful start, so a repeated Close does nothing more.
    for (int i = 0; i < openedCount; ++i) {
        SDL_JoystickClose(opened[i]);
        opened[i] = nullptr;
    }
    openedCount = 0;
    seenCount = 0;
    std::memset(pads, 0, sizeof(pads));
    if (subsystemStarted) {
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        subsystemStarted = false;
    }
}

const char* Joysticks::GetName(int pad) const {
    if (pad < 0 || pad >= openedCount) {
        return "";
    }
    const char* name = SDL_JoystickName(indices[pad]);
    return name != nullptr ? name : "";
}

void Joysticks::BeginFrame() {
    for (Pad& pad : pads) {
        // Including pressed keeps a tap shorter than a frame in the history. Button 3 pressed and
        // released in one frame leaves buttons 0 and pressed 8, so before becomes 8 here.
        pad.before = pad.buttons | pad.pressed;
        pad.pressed = 0;
    }
}

void Joysticks::Seen(int pad) {
    // The count only grows until Close: a first event from pad 2 makes it 3, even if pads 0 and 1
    // stayed silent.
    if (pad >= seenCount) {
        seenCount = pad + 1;
    }
}

void Joysticks::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP: {
            const SDL_JoyButtonEvent& e = event.jbutton;
            // These limits keep the array index in range and the shift below 32, where it is
            // defined.
            if (e.which >= MAX_PADS || e.button >= MAX_BUTTONS) {
                return;
            }
            Seen(e.which);
            Pad& pad = pads[e.which];
            const Uint32 bit = 1u << e.button;
            if (event.type == SDL_JOYBUTTONDOWN) {
                pad.buttons |= bit;
                pad.pressed |= bit;
            } else {
                // The release leaves pressed alone, so the tap is still reported this frame.
                pad.buttons &= ~bit;
            }
            return;
        }
        case SDL_JOYAXISMOTION:
            if (event.jaxis.which < MAX_PADS && event.jaxis.axis < MAX_AXES) {
                Seen(event.jaxis.which);
                pads[event.jaxis.which].axes[event.jaxis.axis] = event.jaxis.value;
            }
            return;
        case SDL_JOYHATMOTION:
            if (event.jhat.which < MAX_PADS && event.jhat.hat < MAX_HATS) {
                Seen(event.jhat.which);
                pads[event.jhat.which].hats[event.jhat.hat] = event.jhat.value;
            }
            return;
        default:
            return;
    }
}

int Joysticks::GetCount() const {
    return seenCount;
}

const Joysticks::Pad* Joysticks::Find(int pad) const {
    // A pad in range that sent no event yields its zeroed entry, not null.
    return pad >= 0 && pad < MAX_PADS ? &pads[pad] : nullptr;
}

bool Joysticks::IsButtonDown(int pad, int button, bool once) const {
    const Pad* p = Find(pad);
    if (p == nullptr || button < 0 || button >= MAX_BUTTONS) {
        return false;
    }
    const Uint32 bit = 1u << button;
    const bool down = ((p->buttons | p->pressed) & bit) != 0;
    return once ? down && (p->before & bit) == 0 : down;
}

Sint16 Joysticks::GetAxis(int pad, int axis) const {
    const Pad* p = Find(pad);
    return p != nullptr && axis >= 0 && axis < MAX_AXES ? p->axes[axis] : 0;
}

Uint8 Joysticks::GetHat(int pad, int hat) const {
    const Pad* p = Find(pad);
    return p != nullptr && hat >= 0 && hat < MAX_HATS ? p->hats[hat] : SDL_HAT_CENTERED;
}

Joysticks::Direction Joysticks::GetDirection(int pad, int deadZone) const {
    Direction direction = {false, false, false, false};
    const Pad* p = Find(pad);
    if (p == nullptr) {
        return direction;
    }
    // Hats and axes are merged by OR, so opposite directions can both be true when they disagree.
    for (Uint8 hat : p->hats) {
        direction.left |= (hat & SDL_HAT_LEFT) != 0;
        direction.right |= (hat & SDL_HAT_RIGHT) != 0;
        direction.up |= (hat & SDL_HAT_UP) != 0;
        direction.down |= (hat & SDL_HAT_DOWN) != 0;
    }
    // Compared as int: -32768 lies beyond any dead zone.
    const int x = p->axes[0];
    const int y = p->axes[1];
    // The comparison is strict: with deadZone 8000, an axis at 8000 is still centred and 8001
    // points right.
    direction.left |= x < -deadZone;
    direction.right |= x > deadZone;
    direction.up |= y < -deadZone;
    direction.down |= y > deadZone;
    return direction;
}
