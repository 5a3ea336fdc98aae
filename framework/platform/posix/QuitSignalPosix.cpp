// Quit requests on POSIX systems: SIGINT, SIGTERM and SIGHUP.
//
// The handler does only what is safe in a signal handler: it sets a flag and
// writes a byte to a pipe, whose read end a blocking wait can watch. A second
// signal, or one that arrives while the program shuts down, does the same
// again and nothing more.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/QuitSignal.h"

namespace Platform {

namespace {

const int QUIT_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t quitRequested = 0;

// Both ends are non-blocking: a full pipe must not block the handler (one
// unread byte is enough to wake a wait), and draining it must not block.
int wakePipe[2] = {-1, -1};

// Only the outermost hold blocks and restores the signal mask.
int holdDepth = 0;
sigset_t maskBeforeHold;

void OnQuitSignal(int) {
    const int savedErrno = errno;
    quitRequested = 1;
    if (wakePipe[1] >= 0) {
        const char byte = 1;
        const ssize_t written = write(wakePipe[1], &byte, 1);
        static_cast<void>(written);
    }
    errno = savedErrno;
}

void OpenWakePipe() {
    int ends[2];
    if (pipe(ends) != 0) {
        return;
    }
    for (int end : ends) {
        fcntl(end, F_SETFD, FD_CLOEXEC);
        fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
    }
    wakePipe[0] = ends[0];
    wakePipe[1] = ends[1];
}

sigset_t QuitSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : QUIT_SIGNALS) {
        sigaddset(&set, signal);
    }
    return set;
}

}  // namespace

void CatchQuitSignals() {
    if (wakePipe[0] < 0) {
        OpenWakePipe();
    }
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted calls restart: a signal must not turn a write to the log or
    // a read from the display into an error.
    action.sa_flags = SA_RESTART;
    for (int signal : QUIT_SIGNALS) {
        sigaction(signal, &action, nullptr);
    }
}

void HoldQuitSignals() {
    if (holdDepth++ == 0) {
        const sigset_t set = QuitSignalSet();
        pthread_sigmask(SIG_BLOCK, &set, &maskBeforeHold);
    }
}

void ReleaseQuitSignals() {
    if (holdDepth == 0 || --holdDepth > 0) {
        return;
    }
    CatchQuitSignals();
    pthread_sigmask(SIG_SETMASK, &maskBeforeHold, nullptr);
}

bool QuitRequested() {
    return quitRequested != 0;
}

int QuitRequestFd() {
    return wakePipe[0];
}

void ClearQuitRequest() {
    quitRequested = 0;
    char bytes[64];
    if (wakePipe[0] >= 0) {
        while (read(wakePipe[0], bytes, sizeof(bytes)) > 0) {
        }
    }
}

}  // namespace Platform
