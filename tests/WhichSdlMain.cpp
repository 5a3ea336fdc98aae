// Says which SDL 1.2 a program of this build loads: the version and the
// library file it came from. With --expect classic or --expect sdl12-compat
// it also fails (status 1) unless it is that one, so that a test run meant
// for one implementation cannot quietly run on the other.
//
//   which-sdl [--expect classic|sdl12-compat]
#include <SDL.h>
#include <dlfcn.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// sdl12-compat numbers its releases from 1.2.50 on; classic SDL 1.2 ended
// with 1.2.15.
const int FIRST_COMPAT_PATCH = 50;

// The file SDL was loaded from, resolved through links, or "an unknown file".
void LibraryFile(char* path, size_t size) {
    std::snprintf(path, size, "an unknown file");
    Dl_info info = {};
    void* function = dlsym(RTLD_DEFAULT, "SDL_Linked_Version");
    if (function == nullptr || dladdr(function, &info) == 0 || info.dli_fname == nullptr) {
        return;
    }
    char resolved[PATH_MAX];
    std::snprintf(path, size, "%s",
                  realpath(info.dli_fname, resolved) != nullptr ? resolved : info.dli_fname);
}

}  // namespace

int main(int argc, char** argv) {
    const bool expecting = argc == 3 && std::strcmp(argv[1], "--expect") == 0;
    if (argc != 1 && !expecting) {
        std::fprintf(stderr, "usage: which-sdl [--expect classic|sdl12-compat]\n");
        return 2;
    }
    const SDL_version* linked = SDL_Linked_Version();
    const char* name = linked->patch >= FIRST_COMPAT_PATCH ? "sdl12-compat" : "classic";
    char path[PATH_MAX];
    LibraryFile(path, sizeof(path));
    std::printf("SDL %d.%d.%d (%s) from %s\n", linked->major, linked->minor, linked->patch, name,
                path);
    if (expecting && std::strcmp(argv[2], name) != 0) {
        std::fprintf(stderr, "which-sdl: FAIL: expected %s SDL 1.2, but %s was loaded\n", argv[2],
                     name);
        return 1;
    }
    return 0;
}
