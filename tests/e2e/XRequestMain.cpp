// Two X requests the end-to-end scripts cannot make with xdotool, on the
// display from DISPLAY:
//   close WINDOW-ID  asks the window to close the way a window manager does,
//                    with a WM_DELETE_WINDOW client message;
//   grabs            tells which of the keyboard and the pointer another
//                    client holds grabbed, by trying to grab each itself
//                    (and letting go at once); prints one line: "keyboard
//                    pointer", "keyboard", "pointer" or "none".
// Usage: e2e-x-request close WINDOW-ID | grabs
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool SendClose(Display* display, Window window) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    return XSendEvent(display, window, False, NoEventMask, &event) != 0;
}

std::string HeldGrabs(Display* display) {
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
    return held.empty() ? "none" : held;
}

}  // namespace

int main(int argc, char** argv) {
    const bool close = argc == 3 && std::strcmp(argv[1], "close") == 0;
    const bool grabs = argc == 2 && std::strcmp(argv[1], "grabs") == 0;
    if (!close && !grabs) {
        std::fprintf(stderr, "usage: %s close WINDOW-ID | grabs\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 2;
    }
    int status = 0;
    if (close) {
        status = SendClose(display, std::strtoul(argv[2], nullptr, 0)) ? 0 : 1;
    } else {
        std::printf("%s\n", HeldGrabs(display).c_str());
    }
    XSync(display, False);
    XCloseDisplay(display);
    return status;
}
