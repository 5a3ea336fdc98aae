// Tells which of the keyboard and the pointer another client holds grabbed,
// by trying to grab each itself (and letting go at once). Prints one line:
// "keyboard pointer", "keyboard", "pointer" or "none".
// Usage: e2e-grab-probe (the display from DISPLAY).
#include <X11/Xlib.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: %s\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    std::string held;
    if (XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) ==
        AlreadyGrabbed) {
        held = "keyboard";
    } else {
        XUngrabKeyboard(display, CurrentTime);
    }
    if (XGrabPointer(display, root, False, 0, GrabModeAsync, GrabModeAsync, None, None,
                     CurrentTime) == AlreadyGrabbed) {
        held += held.empty() ? "pointer" : " pointer";
    } else {
        XUngrabPointer(display, CurrentTime);
    }
    XSync(display, False);
    XCloseDisplay(display);
    std::printf("%s\n", held.empty() ? "none" : held.c_str());
    return 0;
}
