// Files in the browser: Emscripten's in-memory file system, which the page
// fills with the data folder; a player's files go to its working directory.
#include <fcntl.h>
#include <unistd.h>

#include "platform/Files.h"

namespace Platform {

// O_EXCL with O_CREAT fails on any existing name, a dangling link included.
std::FILE* OpenNewFile(const char* name) {
    const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL, 0666);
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
