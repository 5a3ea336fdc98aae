/*
 * Builds SDL joystick events by hand and returns them by value; each starts zeroed, so that fields
 * not set here hold 0.
 */
#include "PadEvents.h"

namespace test {

SDL_Event PadButton(int pad, int button, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    event.jbutton.which = static_cast<Uint8>(pad);
    event.jbutton.button = static_cast<Uint8>(button);
    event.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

SDL_Event PadAxis(int pad, int axis, int value) {
    SDL_Event event{};
    event.type = SDL_JOYAXISMOTION;
    event.jaxis.which = static_cast<Uint8>(pad);
    event.jaxis.axis = static_cast<Uint8>(axis);
    event.jaxis.value = static_cast<Sint16>(value);
    return event;
}

SDL_Event PadHat(int pad, int value) {
    // Zeroing also leaves jhat.hat at 0, which is what makes this an event of hat 0.
    SDL_Event event{};
    event.type = SDL_JOYHATMOTION;
    event.jhat.which = static_cast<Uint8>(pad);
    event.jhat.value = static_cast<Uint8>(value);
    return event;
}

}  // namespace test
