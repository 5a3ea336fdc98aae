// A helper of the Windows tests: starts a program as a double click in the
// file manager does, without a console and without standard handles, waits
// for it and ends with its exit status. The program then has nowhere to
// write but where it chooses itself (the game: its log file).
//
// Usage: wine-detached PROGRAM [ARG...] (no argument may hold a quote)
// Exit status: the program's; 2 on a wrong command line, 3 when it could not
// be started.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "Usage: wine-detached PROGRAM [ARG...]\n");
        return 2;
    }
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (std::strchr(argv[i], '"') != nullptr) {
            std::fprintf(stderr, "wine-detached: an argument holds a quote: %s\n", argv[i]);
            return 2;
        }
        line += (i > 1 ? " \"" : "\"") + std::string(argv[i]) + "\"";
    }
    // Neither this console nor its handles go to the program: the file
    // manager that starts a double-clicked program has none.
    FreeConsole();
    STARTUPINFOA start;
    ZeroMemory(&start, sizeof(start));
    start.cb = sizeof(start);
    start.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                        nullptr, &start, &process)) {
        return 3;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 3;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}
