/*
 * Formats the server's log lines and keeps the counts between two summaries. Each line is built in
 * a fixed buffer on the stack and goes out through Line; the counters that the header's inline
 * methods raise gather in period until Summary prints and clears them.
 */
#include "ServerStats.h"

#include <cinttypes>

namespace {

// Terminator included; snprintf cuts a longer line short rather than overrun the buffer.
const size_t LINE_SIZE = 320;

}  // namespace

const char* ServerStats::PathName(Path path) {
    switch (path) {
        case WAITING:
            return "nobody joined";
        case PAIRED:
            return "paired";
        case DIRECT:
            return "direct";
        case RELAYED:
            return "relayed";
    }
    return "?";
}

ServerStats::ServerStats(FILE* log) : log(log), malformedBefore(0) {}

void ServerStats::Line(const char* text) {
    std::fprintf(log, "%s\n", text);
    // Without the flush, a line to a file or pipe would wait in stdio's buffer.
    std::fflush(log);
}

void ServerStats::RoomOpened(const char* code) {
    char line[LINE_SIZE];
    std::snprintf(line, sizeof(line), "room %s opened", code);
    Line(line);
}

void ServerStats::RoomClosed(const char* code, Path path, Uint32 seconds, Uint64 bytesRelayed,
                             const char* why) {
    char line[LINE_SIZE];
    std::snprintf(line, sizeof(line),
                  "room %s closed (%s): %s, %" PRIu32 " s, %" PRIu64 " bytes relayed", code, why,
                  PathName(path), seconds, bytesRelayed);
    Line(line);
}

void ServerStats::Summary(const Now& now, Uint32 periodMs) {
    char line[LINE_SIZE];
    std::snprintf(line, sizeof(line),
                  "summary: %d rooms (%d waiting, %d direct, %d relayed), %d players; in %" PRIu32
                  " s: %" PRIu64 " pairs, %" PRIu64 " went direct, %" PRIu64 " relayed, %" PRIu64
                  " bytes relayed, %" PRIu64 " malformed packets dropped",
                  now.rooms, now.waiting, now.direct, now.relayed, now.players, periodMs / 1000,
                  period.paired, period.wentDirect, period.wentRelayed, period.bytesRelayed,
                  period.malformed);
    Line(line);
    // Added before period is cleared: MalformedTotal sums the two, so no count is lost or taken
    // twice.
    malformedBefore += period.malformed;
    period = Period();
}
