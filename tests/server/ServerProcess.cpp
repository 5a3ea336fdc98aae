/*
 * Runs a server program as a child process for a test and gathers its standard output and error
 * through one pipe. Start forks, then polls the pipe until the log names the port; ReadOutput
 * appends what has come to text, which Start searches and Output returns. A pid or output of -1
 * means no child to signal or no pipe to read, and the methods check for it first.
 */
#include "ServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace test {

namespace {

const Uint32 STEP_MS = 20;
const char LISTENING[] = "listening on UDP port ";

}  // namespace

ServerProcess::ServerProcess() : pid(-1), output(-1), port(0) {}

ServerProcess::~ServerProcess() {
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (output >= 0) {
        close(output);
    }
}

bool ServerProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                          Uint32 timeoutMs) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return false;
    }
    std::vector<std::string> all = {program, "--port", "0"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all) {
        argv.push_back(&argument[0]);
    }
    argv.push_back(nullptr);
    pid = fork();
    if (pid == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        dup2(pipeEnds[1], STDERR_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails; Wait then reports 127.
        _exit(127);
    }
    // The parent gives up its write end, or read would not report the end once the child is gone.
    close(pipeEnds[1]);
    output = pipeEnds[0];
    if (pid < 0) {
        return false;
    }
    // Without this, the read loop in ReadOutput would block as soon as the pipe is empty.
    fcntl(output, F_SETFL, O_NONBLOCK);
    for (Uint32 waited = 0; waited < timeoutMs; waited += STEP_MS) {
        ReadOutput(static_cast<int>(STEP_MS));
        const size_t at = text.find(LISTENING);
        // The newline shows that the number is complete: of port 45123, a read that stopped early
        // could leave just 451.
        if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
            port = static_cast<Uint16>(std::atoi(text.c_str() + at + sizeof(LISTENING) - 1));
            return port != 0;
        }
    }
    return false;
}

void ServerProcess::ReadOutput(int waitMs) {
    if (output < 0) {
        return;
    }
    pollfd ready = {output, POLLIN, 0};
    if (poll(&ready, 1, waitMs) <= 0) {
        return;
    }
    char buffer[4096];
    ssize_t got;
    while ((got = read(output, buffer, sizeof(buffer))) > 0) {
        text.append(buffer, static_cast<size_t>(got));
    }
    if (got == 0) {
        // The end: the process closed its output, on its way out.
        close(output);
        output = -1;
    }
}

void ServerProcess::Signal(int signal) {
    if (pid > 0) {
        kill(pid, signal);
    }
}

bool ServerProcess::Wait(Uint32 timeoutMs, int* exitStatus) {
    for (Uint32 waited = 0; pid > 0 && waited <= timeoutMs; waited += STEP_MS) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // The child is reaped and its number may be reused, so Signal and the destructor must
            // not use it again.
            pid = -1;
            *exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            ReadOutput(0);
            return true;
        }
        // Reading while waiting keeps a full pipe from blocking the child before it can exit.
        if (output >= 0) {
            ReadOutput(static_cast<int>(STEP_MS));
        } else {
            usleep(STEP_MS * 1000);
        }
    }
    return false;
}

const std::string& ServerProcess::Output() {
    ReadOutput(0);
    return text;
}

}  // namespace test
