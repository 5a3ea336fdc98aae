// Files on Windows: the data folder beside quellor.exe, and a player's files
// under the player's Pictures folder.
#include <fcntl.h>
#include <io.h>
#include <shlobj.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "platform/Files.h"

namespace Platform {

namespace {

namespace fs = std::filesystem;

// The folder of the running program, from its full path (not argv[0], which
// a shortcut or a console may give relative or without the folder).
fs::path ProgramFolder() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return fs::path();
    }
    return fs::path(path).parent_path();
}

// A known folder's path; empty when the system has none.
fs::path KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    fs::path folder;
    if (SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path) == S_OK) {
        folder = fs::path(path);
    }
    CoTaskMemFree(path);
    return folder;
}

// A sub-folder named game of a known folder, made on first use; empty when
// it cannot be had.
std::string GameFolderUnder(REFKNOWNFOLDERID id, const char* game) {
    const fs::path parent = KnownFolder(id);
    if (parent.empty()) {
        return "";
    }
    const fs::path folder = parent / game;
    std::error_code failed;
    fs::create_directories(folder, failed);
    return fs::is_directory(folder, failed) ? folder.string() : "";
}

// Sends the C runtime's streams and the C++ ones (the log) to path, the
// console's CONOUT$ or a file. A stream that started without a handle (a
// program started by a double click has none) is reopened by Windows' C
// runtime but not by every runtime (not Wine's): then the C++ streams get a
// file buffer of their own on path.
bool SendOutputTo(const char* path) {
    if (std::freopen(path, "w", stdout) != nullptr) {
        if (std::freopen(path, "a", stderr) != nullptr) {
            std::setvbuf(stderr, nullptr, _IONBF, 0);
        }
        return true;
    }
    // Never freed: the streams use it until the very end of the program,
    // after every static object is gone.
    std::filebuf* buffer = new std::filebuf();
    if (buffer->open(path, std::ios::out | std::ios::trunc) == nullptr) {
        delete buffer;
        return false;
    }
    std::cout.rdbuf(buffer);
    std::cerr.rdbuf(buffer);
    return true;
}

bool Leads(DWORD handle) {
    const HANDLE output = GetStdHandle(handle);
    return output != nullptr && output != INVALID_HANDLE_VALUE &&
           GetFileType(output) != FILE_TYPE_UNKNOWN;
}

}  // namespace

// The C runtime's fopen has no exclusive mode: _O_EXCL on the descriptor
// gives it, _O_BINARY keeps the bytes as they are.
std::FILE* OpenNewFile(const char* name) {
    const int fd = _open(name, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "wb");
    if (file == nullptr) {
        _close(fd);
    }
    return file;
}

std::string DataFolderBesideProgram(const char* folder) {
    const fs::path program = ProgramFolder();
    if (program.empty()) {
        return "";
    }
    const fs::path data = program / folder;
    std::error_code failed;
    return fs::is_directory(data, failed) ? data.string() : "";
}

std::string PlayerFilesFolder(const char* game) {
    return GameFolderUnder(FOLDERID_Pictures, game);
}

void SetUpLogOutput(const char* game) {
    if (Leads(STD_OUTPUT_HANDLE)) {
        return;
    }
    if (AttachConsole(ATTACH_PARENT_PROCESS) && SendOutputTo("CONOUT$")) {
        return;
    }
    const std::string folder = GameFolderUnder(FOLDERID_LocalAppData, game);
    if (!folder.empty()) {
        SendOutputTo((fs::path(folder) / (std::string(game) + ".log")).string().c_str());
    }
}

}  // namespace Platform
