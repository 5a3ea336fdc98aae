// Files on Windows: the data folder beside quellor.exe, and a player's files
// under the player's Pictures folder.
#include <fcntl.h>
#include <io.h>
#include <shlobj.h>
#include <sys/stat.h>
#include <windows.h>

#include <filesystem>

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

// The C runtime's streams follow once reopened on the console or the file.
void SetUpLogOutput(const char* game) {
    if (Leads(STD_OUTPUT_HANDLE)) {
        return;
    }
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
        return;
    }
    const std::string folder = GameFolderUnder(FOLDERID_LocalAppData, game);
    if (folder.empty()) {
        return;
    }
    const std::string log = (fs::path(folder) / (std::string(game) + ".log")).string();
    if (std::freopen(log.c_str(), "w", stdout) != nullptr) {
        std::freopen(log.c_str(), "a", stderr);
        std::setvbuf(stderr, nullptr, _IONBF, 0);
    }
}

}  // namespace Platform
