// What quellor-server tells its operator: a line per room opened and closed,
// and a summary line every minute. Counts come from RoomServer; the lines go
// to the given stream (stdout: the journal under systemd), which the caller
// owns.
#pragma once

#include <SDL.h>

#include <cstdio>

class ServerStats {
public:
    // How a room's players reached each other, as far as the server knows.
    enum Path { WAITING, PAIRED, DIRECT, RELAYED };
    static const char* PathName(Path path);

    // The room counts of the moment.
    struct Now {
        int rooms;
        int waiting;
        int direct;
        int relayed;
        int players;
    };
    // What happened within one summary's period.
    struct Period {
        Uint64 paired = 0;
        Uint64 wentDirect = 0;
        Uint64 wentRelayed = 0;
        Uint64 bytesRelayed = 0;
        Uint64 malformed = 0;
    };

    explicit ServerStats(FILE* log);

    void Line(const char* text);
    void RoomOpened(const char* code);
    void RoomClosed(const char* code, Path path, Uint32 seconds, Uint64 bytesRelayed,
                    const char* why);
    void Paired() { ++period.paired; }
    void WentDirect() { ++period.wentDirect; }
    void WentRelayed() { ++period.wentRelayed; }
    void Relayed(size_t bytes) { period.bytesRelayed += bytes; }
    void Malformed() { ++period.malformed; }
    Uint64 MalformedTotal() const { return malformedBefore + period.malformed; }

    // Writes the summary of the period since the last one and starts a new one.
    void Summary(const Now& now, Uint32 periodMs);

private:
    FILE* log;
    Period period;
    Uint64 malformedBefore;
};
