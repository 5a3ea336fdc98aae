// A page has no quit signals: closing the tab ends everything at once, and
// the page's own controls end the program through its screens.
#include "platform/QuitSignal.h"

namespace Platform {

void CatchQuitSignals() {}

void HoldQuitSignals() {}

void ReleaseQuitSignals() {}

bool QuitRequested() {
    return false;
}

int QuitRequestFd() {
    return -1;
}

void ClearQuitRequest() {}

}  // namespace Platform
