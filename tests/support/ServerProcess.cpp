/*
 * Runs a program as a child whose standard output is a pipe, and learns its port from the text
 * that comes through. Start stores the pid and the pipe's reading end as it goes, so the
 * destructor cleans up after a failed Start too. Stop only sends its signal and does not wait.
 */
#include "ServerProcess.h"

#ifndef _WIN32

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace test {

bool ServerProcess::Start(const std::string& program, const std::vector<std::string>& options) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return false;
    }
    std::vector<std::string> args = {program, "--port", "0"};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(&arg[0]);
    }
    // execv finds the end of the list by this null; the other pointers lead into args.
    argv.push_back(nullptr);
    pid = fork();
    if (pid == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        execv(argv[0], argv.data());
        // Reached only when execv fails; _exit skips the exit handlers inherited from the parent.
        _exit(127);
    }
    // While the parent held this end open, read could not report the end of output.
    close(pipeEnds[1]);
    output = pipeEnds[0];
    if (pid < 0) {
        return false;
    }
    std::string line;
    const Uint32 start = SDL_GetTicks();
    while (line.find('\n') == std::string::npos && SDL_GetTicks() - start < 10000) {
        pollfd ready = {output, POLLIN, 0};
        char buffer[256];
        if (poll(&ready, 1, 100) == 1) {
            const ssize_t got = read(output, buffer, sizeof(buffer));
            if (got <= 0) {
                break;
            }
            line.append(buffer, static_cast<size_t>(got));
        }
    }
    const char* const said = "listening on UDP port ";
    const std::string::size_type at = line.find(said);
    if (at == std::string::npos) {
        return false;
    }
    port = static_cast<Uint16>(std::atoi(line.c_str() + at + std::strlen(said)));
    return port != 0;
}

void ServerProcess::Stop() {
    if (pid > 0) {
        kill(pid, SIGTERM);
    }
}

ServerProcess::~ServerProcess() {
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (output >= 0) {
        close(output);
    }
}

}  // namespace test

#endif
