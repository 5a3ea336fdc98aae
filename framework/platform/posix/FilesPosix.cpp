// Files on POSIX systems: the working directory is the game's own, set by
// its launcher, and a player's files go there. The browser build uses this
// file too: Emscripten's libc is POSIX enough, and its in-memory file system,
// which the page fills with the data folder, is the working directory there.
#include <fcntl.h>
#include <unistd.h>

#include "platform/Files.h"

namespace Platform {

// O_EXCL with O_CREAT fails on any existing name, a dangling link included.
std::FILE* OpenNewFile(const char* name) {
    const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        close(fd);
    }
    return file;
}

std::string DataFolderBesideProgram(const char* /*folder*/) {
    return "";
}

std::string PlayerFilesFolder(const char* /*game*/) {
    return "";
}

void SetUpLogOutput(const char* /*game*/) {}

}  // namespace Platform
