// Quit requests on Windows: the console's Ctrl+C, Ctrl+Break and close,
// log-off and shut-down events.
//
// The system calls the handler on a thread of its own. It sets the flag, and
// closes an error box that is open on the main thread so that the fatal path
// goes on. For a close, log-off or shut-down the process ends as soon as the
// handler returns, so the handler then gives the main thread the time the
// system allows to shut down.
#include <windows.h>

#include "platform/QuitSignal.h"

namespace Platform {

namespace {

volatile LONG quitRequested = 0;
DWORD mainThread = 0;

// How long a close event may wait for the shut-down; the system ends the
// process after about five seconds in any case.
const DWORD CLOSE_GRACE_MS = 4500;

BOOL CALLBACK CloseErrorBox(HWND window, LPARAM) {
    // The message box is a dialog of the standard dialog class.
    char className[16];
    if (GetClassNameA(window, className, static_cast<int>(sizeof(className))) > 0 &&
        lstrcmpA(className, "#32770") == 0) {
        PostMessageA(window, WM_CLOSE, 0, 0);
    }
    return TRUE;
}

void RequestQuit() {
    InterlockedExchange(&quitRequested, 1);
    EnumThreadWindows(mainThread, CloseErrorBox, 0);
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            RequestQuit();
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT: {
            RequestQuit();
            HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, mainThread);
            if (thread != nullptr) {
                // The process ends, this thread with it, once the main
                // thread has shut down: wait for that, within the grace.
                WaitForSingleObject(thread, CLOSE_GRACE_MS);
                CloseHandle(thread);
            } else {
                Sleep(CLOSE_GRACE_MS);
            }
            return TRUE;
        }
        default:
            return FALSE;
    }
}

}  // namespace

void CatchQuitSignals() {
    if (mainThread == 0) {
        mainThread = GetCurrentThreadId();
    }
    // Handlers run newest first: registering again puts ours ahead of one
    // that SDL's start-up may have added.
    SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void HoldQuitSignals() {}

void ReleaseQuitSignals() {
    CatchQuitSignals();
}

bool QuitRequested() {
    return InterlockedCompareExchange(&quitRequested, 0, 0) != 0;
}

int QuitRequestFd() {
    return -1;
}

void ClearQuitRequest() {
    InterlockedExchange(&quitRequested, 0);
}

}  // namespace Platform
