// The fatal-error box on Windows: the system's own modal message box.
#include <windows.h>

#include "platform/MessageBox.h"

namespace Platform {

bool ShowNativeErrorBox(const char* title, const char* text, DisplayRelease release) {
    if (release != nullptr) {
        release();
    }
    // No owner window: the box must show even when the game window is gone.
    // Task-modal, it still holds every other window of the program, and it
    // comes to the front although the game's window has just closed.
    return MessageBoxA(nullptr, text, title,
                       MB_ICONWARNING | MB_OK | MB_TASKMODAL | MB_SETFOREGROUND) != 0;
}

}  // namespace Platform
