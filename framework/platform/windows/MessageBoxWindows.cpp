// The fatal-error box on Windows: the system's own modal message box.
#include <windows.h>

#include "platform/MessageBox.h"

namespace Platform {

bool ShowNativeErrorBox(const char* title, const char* text, DisplayRelease release) {
    if (release != nullptr) {
        release();
    }
    // No owner window: the box must show even when the game window is gone.
    return MessageBoxA(nullptr, text, title, MB_ICONWARNING | MB_OK) != 0;
}

}  // namespace Platform
