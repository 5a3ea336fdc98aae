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

    explicit ServerStats(FILE* log);

    void Line(const char* text);
    void RoomOpened(const char* code);
    void RoomClosed(const char* code, Path path, Uint32 seconds, Uint64 bytesRelayed,
                    const char* why);
    void Relayed(size_t bytes) { relayedThisPeriod += bytes; }
    void Malformed() { ++malformedThisPeriod; }
    Uint64 MalformedTotal() const { return malformedTotal + malformedThisPeriod; }

    // The room counts of the moment.
    struct Now {
        int rooms;
        int waiting;
        int direct;
        int relayed;
        int players;
    };
    // Writes the summary of the period since the last one and starts a new one.
    void Summary(const Now& now, Uint32 periodMs);
    // The summary as text, for Summary and its test.
    static int FormatSummary(char* buffer, size_t capacity, const Now& now, Uint32 periodMs,
                             Uint64 relayed, Uint64 malformed);

private:
    FILE* log;
    Uint64 relayedThisPeriod;
    Uint64 malformedThisPeriod;
    Uint64 malformedTotal;
};
