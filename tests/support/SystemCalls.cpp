/*
 * Gives the tests one set of calls over two systems. The environment, temporary folder, process id
 * and function lookup choose their system inside each body, while signals, descriptors and FIFOs
 * have a whole block of definitions per system. In the Windows block the questions answer false,
 * and the actions behind them do nothing or report failure, so a test can ask first and still link
 * everywhere.
 */
#include "SystemCalls.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <dlfcn.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

namespace test {

void SetEnv(const std::string& name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name.c_str(), value.c_str());
#else
    // The 1 replaces a value that is already set; with 0 setenv would keep the old one.
    setenv(name.c_str(), value.c_str(), 1);
#endif
}

void UnsetEnv(const std::string& name) {
#ifdef _WIN32
    // An empty value removes the variable.
    _putenv_s(name.c_str(), "");
#else
    unsetenv(name.c_str());
#endif
}

// create_directory reports whether it made the folder, so a name another
// process took first is simply passed over.
std::string MakeTempDir(const std::string& parent, const std::string& prefix) {
    namespace fs = std::filesystem;
    std::random_device seed;
    // random_device may repeat itself on some systems; the process id still sets apart programs
    // running at the same time.
    std::mt19937 random(seed() ^ ProcessId());
    std::uniform_int_distribution<unsigned> digits(0, 0xffffff);
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        // Six hex digits with leading zeros: 42 gives 00002a.
        std::snprintf(suffix, sizeof(suffix), "%06x", digits(random));
        const fs::path folder = fs::path(parent) / (prefix + suffix);
        std::error_code failed;
        if (fs::create_directory(folder, failed) && !failed) {
            return folder.string();
        }
        // A folder already there gives false without an error, and a file of that name gives
        // file_exists: both try another name. Other errors, such as a missing parent, would only
        // repeat, so it gives up.
        if (failed && failed != std::errc::file_exists) {
            return "";
        }
    }
    return "";
}

unsigned ProcessId() {
#ifdef _WIN32
    return static_cast<unsigned>(_getpid());
#else
    return static_cast<unsigned>(getpid());
#endif
}

// The stand-in is this program's own definition: the one behind it is the
// next in the lookup order (POSIX) or SDL.dll's export (Windows).
void* SdlFunction(const char* name) {
#ifdef _WIN32
    HMODULE sdl = GetModuleHandleA("SDL.dll");
    return sdl != nullptr ? reinterpret_cast<void*>(GetProcAddress(sdl, name)) : nullptr;
#else
    // RTLD_NEXT starts the search after the object that makes this call, so the test program's own
    // definition is not found again.
    return dlsym(RTLD_NEXT, name);
#endif
}

const char* QuitSignalName(QuitSignal signal) {
    switch (signal) {
        case QuitSignal::INTERRUPT:
            return "SIGINT";
        case QuitSignal::TERMINATE:
            return "SIGTERM";
        case QuitSignal::HANG_UP:
            return "SIGHUP";
    }
    return "?";
}

#ifdef _WIN32

bool DeathTestsSeeOutput() {
    return false;
}

std::string FullDevice() {
    return "";
}

std::string FolderReadError() {
    return std::strerror(EACCES);
}

bool HasQuitSignals() {
    return false;
}

void RaiseQuitSignal(QuitSignal) {}

bool Readable(int) {
    return false;
}

bool HasFifos() {
    return false;
}

bool MakeFifo(const std::string&) {
    return false;
}

#else

bool DeathTestsSeeOutput() {
    return true;
}

std::string FullDevice() {
    return "/dev/full";
}

std::string FolderReadError() {
    return std::strerror(EISDIR);
}

bool HasQuitSignals() {
    return true;
}

void RaiseQuitSignal(QuitSignal signal) {
    switch (signal) {
        case QuitSignal::INTERRUPT:
            std::raise(SIGINT);
            break;
        case QuitSignal::TERMINATE:
            std::raise(SIGTERM);
            break;
        case QuitSignal::HANG_UP:
            std::raise(SIGHUP);
            break;
    }
}

bool Readable(int fd) {
    pollfd source = {fd, POLLIN, 0};
    // The timeout of 0 makes poll answer at once. A hang-up with nothing left to read can also
    // make it return 1, hence the look at POLLIN.
    return poll(&source, 1, 0) == 1 && (source.revents & POLLIN) != 0;
}

bool HasFifos() {
    return true;
}

bool MakeFifo(const std::string& path) {
    // Only the owner may read and write it. A path that already exists makes mkfifo fail.
    return mkfifo(path.c_str(), 0600) == 0;
}

#endif

}  // namespace test
