// A helper of the Windows tests, run under Wine beside the program under
// test in the same prefix: waits for a top-level window of the given title
// and prints what it shows, one line each: its class, whether it has an
// owner, then each child window with its class, control id and text, and
// for a button the centre of its face in screen coordinates (where a click
// lands on it). A script reads a message box this way as a player sees it.
//
// Usage: wine-window-text TITLE SECONDS
// Exit status: 0, 1 if no such window came within SECONDS, 2 on a wrong
// command line.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

BOOL CALLBACK PrintChild(HWND child, LPARAM) {
    char className[64] = "";
    char text[1024] = "";
    GetClassNameA(child, className, sizeof(className));
    GetWindowTextA(child, text, sizeof(text));
    const LONG style = GetWindowLongA(child, GWL_STYLE);
    const bool icon = lstrcmpiA(className, "Static") == 0 && (style & SS_TYPEMASK) == SS_ICON;
    std::printf("child %s %d%s: %s\n", className, GetDlgCtrlID(child), icon ? " icon" : "", text);
    if (lstrcmpiA(className, "Button") == 0) {
        RECT face;
        GetWindowRect(child, &face);
        std::printf("button %s at %ld %ld\n", text, (face.left + face.right) / 2,
                    (face.top + face.bottom) / 2);
    }
    return TRUE;
}

}  // namespace

int main(int argc, char* argv[]) {
    const int seconds = argc == 3 ? std::atoi(argv[2]) : 0;
    if (seconds < 1 || seconds > 600) {
        std::fprintf(stderr, "Usage: wine-window-text TITLE SECONDS (1 to 600)\n");
        return 2;
    }
    HWND window = nullptr;
    for (int tries = 0; tries < seconds * 10; ++tries) {
        window = FindWindowA(nullptr, argv[1]);
        if (window != nullptr && IsWindowVisible(window)) {
            break;
        }
        window = nullptr;
        Sleep(100);
    }
    if (window == nullptr) {
        std::fprintf(stderr, "wine-window-text: no visible window titled \"%s\" within %d s\n",
                     argv[1], seconds);
        return 1;
    }
    char className[64] = "";
    GetClassNameA(window, className, sizeof(className));
    std::printf("class %s\n", className);
    std::printf("owner %s\n", GetWindow(window, GW_OWNER) != nullptr ? "some" : "none");
    EnumChildWindows(window, PrintChild, 0);
    std::fflush(stdout);
    return 0;
}
