// quellor-server run by a test: started on a free UDP port of its choosing
// (--port 0; the port read from its first log line), its log collected, and
// stopped by a signal with a bounded wait. The destructor kills a server
// still running. Owns the process and the pipe of its output.
#pragma once

#include <sys/types.h>

#include <SDL.h>

#include <string>
#include <vector>

namespace test {

class ServerProcess {
public:
    ServerProcess();
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts program with arguments (and --port 0) and waits for its port.
    bool Start(const std::string& program, const std::vector<std::string>& arguments,
               Uint32 timeoutMs);
    Uint16 Port() const { return port; }
    void Signal(int signal);
    // Waits for the process to end; true with its exit status (or 128 + the
    // signal that ended it) when it did in time.
    bool Wait(Uint32 timeoutMs, int* exitStatus);
    // Its standard output and error so far.
    const std::string& Output();

private:
    // Reads what the process wrote, waiting at most waitMs for some.
    void ReadOutput(int waitMs);

    pid_t pid;
    int output;
    Uint16 port;
    std::string text;
};

}  // namespace test
