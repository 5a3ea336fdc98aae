#include "ServerStats.h"

#include <cinttypes>

namespace {

const size_t LINE_SIZE = 256;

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

ServerStats::ServerStats(FILE* log)
    : log(log), relayedThisPeriod(0), malformedThisPeriod(0), malformedTotal(0) {}

void ServerStats::Line(const char* text) {
    std::fprintf(log, "%s\n", text);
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

int ServerStats::FormatSummary(char* buffer, size_t capacity, const Now& now, Uint32 periodMs,
                               Uint64 relayed, Uint64 malformed) {
    return std::snprintf(buffer, capacity,
                         "summary: %d rooms (%d waiting, %d direct, %d relayed), %d players, "
                         "%" PRIu64 " bytes relayed and %" PRIu64
                         " malformed packets dropped in %" PRIu32 " s",
                         now.rooms, now.waiting, now.direct, now.relayed, now.players, relayed,
                         malformed, periodMs / 1000);
}

void ServerStats::Summary(const Now& now, Uint32 periodMs) {
    char line[LINE_SIZE];
    FormatSummary(line, sizeof(line), now, periodMs, relayedThisPeriod, malformedThisPeriod);
    Line(line);
    malformedTotal += malformedThisPeriod;
    relayedThisPeriod = 0;
    malformedThisPeriod = 0;
}
