// quellor-server as a child process of a test: started on a free port of
// its own choosing, which its first line names; SIGTERM on Stop, SIGKILL (and
// reaped) with the object. POSIX only, and only where the build makes the
// server (QUELLOR_SERVER_PROGRAM names it).
#pragma once

#include <SDL.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace test {

class ServerProcess {
public:
    ServerProcess() = default;
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess();

    // Starts program with --port 0 and options; false when it does not say
    // its port within 10 s.
    bool Start(const std::string& program, const std::vector<std::string>& options);
    // SIGTERM: the server tells every player it stops, then ends.
    void Stop();

    Uint16 port = 0;

private:
    pid_t pid = -1;
    int output = -1;
};

}  // namespace test
