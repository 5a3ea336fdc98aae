// Requests from outside to end the whole program: SIGINT, SIGTERM and SIGHUP
// on POSIX systems (posix/), the console's Ctrl+C, Ctrl+Break and close
// events on Windows (windows/); a page has none (web/).
//
// Such a request only sets a flag: the frame loop reads it and lets the
// running screen end through its Quit, no later screen starts, and the
// framework shuts down as usual (status 0). The fatal-error box closes on
// it, and the fatal path goes on to status 1. A window close is not such a
// request: it still ends only the running screen.
#pragma once

namespace Platform {

// Puts our handlers in place; calling it again is harmless. The framework
// calls it before SDL starts, so that SDL leaves them alone.
void CatchQuitSignals();

// SDL may put its own quit handlers in place while its video or audio
// starts and while it shuts down; between HoldQuitSignals and
// ReleaseQuitSignals quit signals wait, and on release ours are installed
// again and any signal that waited reaches them. Holds nest: the outermost
// release lets them through.
void HoldQuitSignals();
void ReleaseQuitSignals();

// Holds quit signals for the lifetime of a scope.
class QuitSignalsHeld {
public:
    QuitSignalsHeld() { HoldQuitSignals(); }
    ~QuitSignalsHeld() { ReleaseQuitSignals(); }
    QuitSignalsHeld(const QuitSignalsHeld&) = delete;
    QuitSignalsHeld& operator=(const QuitSignalsHeld&) = delete;
};

// True from the first quit request on; it stays set.
bool QuitRequested();

// A descriptor that becomes readable once a quit request has arrived, for a
// wait that must end on one (the X11 error box); -1 where the platform has
// none or CatchQuitSignals has not run.
int QuitRequestFd();

// Forgets a request that has arrived; for tests only.
void ClearQuitRequest();

}  // namespace Platform
