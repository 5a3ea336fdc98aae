// The file-system calls whose spelling differs between platforms: opening a
// file only when its name is free, the folders a game is started from and
// writes a player's files to, and where the log goes. posix/ answers them for Linux, windows/ for
// Windows, web/ for the browser's in-memory file system.
//
// A returned FILE belongs to the caller, who closes it.
#pragma once

#include <cstdio>
#include <string>

namespace Platform {

// Creates name and opens it for writing in binary mode, only if nothing holds
// the name yet: an existing file, even one nobody may read, or a link that
// leads nowhere, makes it fail with errno EEXIST and leaves the name alone.
// Null with errno set on any failure.
std::FILE* OpenNewFile(const char* name);

// Where a game's data folder named folder is when the platform starts
// programs away from it: on Windows a double-clicked program starts in a
// folder of the system's choosing, and the data sits beside the program.
// Empty where a launcher makes the data folder the working directory
// (Linux, the browser) or no such folder is beside the program.
std::string DataFolderBesideProgram(const char* folder);

// The folder for the files a player makes (screenshots, recordings) in a
// folder named game under the player's pictures or documents, made on first
// use; empty where the working directory serves (Linux, the browser) or the
// folder cannot be made.
std::string PlayerFilesFolder(const char* game);

// Sends standard output and standard error where a player looks for the log,
// before anything is written. Where they already lead somewhere (a console,
// a pipe, a file) nothing changes. A Windows program of the window subsystem
// has none: started from a console it writes to that console, else
// (double-clicked) to game.log in a folder named game under the player's
// local application data, which a player can attach to a bug report.
void SetUpLogOutput(const char* game);

}  // namespace Platform
