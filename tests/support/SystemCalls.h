// The few operating-system calls the tests make that POSIX and Windows spell
// differently (the environment, a fresh temporary folder, the process id,
// SDL's own function behind a stand-in) or that only POSIX has (quit signals,
// FIFOs). Tests call these instead of setenv/mkdtemp/getpid/dlsym/raise, so
// that the same test sources build for Linux and for Windows; a test that
// needs what the system lacks asks first and skips with the reason.
#pragma once

#include <string>

namespace test {

// Sets or removes a variable of this process's environment (children
// started later inherit it).
void SetEnv(const std::string& name, const std::string& value);
void UnsetEnv(const std::string& name);

// Makes a new, empty folder whose name starts with prefix inside parent and
// returns its path; empty when it cannot be made.
std::string MakeTempDir(const std::string& parent, const std::string& prefix);

// This process's id, for names and ports that must differ between test
// programs running at the same time.
unsigned ProcessId();

// SDL's own function of that name, for a stand-in defined in the test
// program that passes its calls on; null when SDL has none.
void* SdlFunction(const char* name);

// POSIX quit signals. Windows has none: its console sends events instead.
enum class QuitSignal { INTERRUPT, TERMINATE, HANG_UP };
const char* QuitSignalName(QuitSignal signal);
bool HasQuitSignals();
// Raises the signal in this process (nothing where HasQuitSignals is false).
void RaiseQuitSignal(QuitSignal signal);
// True when the descriptor has something to read right now.
bool Readable(int fd);

// A device every write to fails for want of space (/dev/full); empty where
// the system has none (Windows).
std::string FullDevice();

// Why reading a folder as a file fails, in the C library's words: POSIX
// opens it and refuses the read (EISDIR); Windows refuses to open it (EACCES).
std::string FolderReadError();

// Whether a death test's child writes where gtest reads it: under Wine the
// child's standard error never reaches the parent's capture.
bool DeathTestsSeeOutput();

// FIFOs (named pipes in the file system): whether the system has them, and
// making one; false where it has none or it cannot be made.
bool HasFifos();
bool MakeFifo(const std::string& path);

}  // namespace test
