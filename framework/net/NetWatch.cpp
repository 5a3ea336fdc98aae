/*
 * Gathers the inputs of a room's match from the server and hands them out one step at a time. Open
 * sends the request, then each Poll drains the link's events into one growing list and afterwards
 * reads the room's state to see whether the watch is over. TakeStep only reads that list, so it
 * works between polls and after the end. Once an ending is set, Poll does nothing more.
 */
#include "NetWatch.h"

#include "RoomPacket.h"
#include "platform/NetTransport.h"

NetWatch::NetWatch(const Config& config)
    : config(config),
      link(nullptr),
      watching(false),
      ending(NOT_ENDED),
      askedAt(0),
      taken(0),
      malformed(0) {}

NetWatch::~NetWatch() {
    Platform::NetClose(link);
}

bool NetWatch::Open(const std::string& server, Uint16 serverPort, const std::string& code,
                    Uint32 now) {
    Platform::NetRoomRequest request;
    request.create = false;
    request.watch = true;
    for (char c : code) {
        request.code += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    request.protocol = config.protocol;
    request.gameVersion = config.gameVersion;
    Platform::NetFailure why = Platform::NET_OK;
    link = Platform::NetOpenRoom(server, serverPort, request, &why);
    if (link == nullptr) {
        ending = NO_NETWORK;
        return false;
    }
    askedAt = now;
    return true;
}

void NetWatch::Poll(Uint32 now) {
    if (link == nullptr || ending != NOT_ENDED) {
        return;
    }
    Platform::NetEvent event;
    while (ending == NOT_ENDED && Platform::NetPoll(link, &event)) {
        if (event.type == Platform::NetEvent::CONNECTED) {
            watching = true;
        } else if (event.type == Platform::NetEvent::RECEIVED) {
            Take(event.data, event.size);
        }
    }
    // Runs after the queue is drained, so steps that arrived together with the room's closing are
    // stored before the ending stops further polls.
    Follow(now);
}

void NetWatch::Take(const Uint8* data, size_t size) {
    RoomPacket packet;
    const Uint32 known = GetStepsKnown();
    // A packet starting past the known steps would leave a gap, and since the list stores no step
    // numbers, every later input would be played at the wrong step.
    if (!RoomPacket::Decode(data, size, &packet) || packet.kind != RoomPacket::STEPS ||
        packet.firstStep > known) {
        ++malformed;
        return;
    }
    for (int i = 0; i < packet.stepCount; ++i) {
        // Skips steps already stored: with 10 known, a packet of 4 from step 8 adds only 10 and
        // 11.
        if (packet.firstStep + static_cast<Uint32>(i) >= known) {
            steps.push_back(packet.steps[i][0]);
            steps.push_back(packet.steps[i][1]);
        }
    }
}

void NetWatch::Follow(Uint32 now) {
    Platform::NetRoomState state;
    Platform::NetGetRoomState(link, &state);
    switch (state.end) {
        case Platform::ROOM_OPEN:
            break;
        case Platform::ROOM_NO_SUCH_ROOM:
            ending = ROOM_NOT_FOUND;
            break;
        case Platform::ROOM_IS_FULL:
            ending = ROOM_FULL;
            break;
        case Platform::ROOM_OTHER_VERSION:
            ending = VERSION_MISMATCH;
            break;
        case Platform::ROOM_SERVER_BUSY:
            ending = SERVER_BUSY;
            break;
        case Platform::ROOM_SERVER_LOST:
            ending = SERVER_SILENT;
            break;
        case Platform::ROOM_SERVER_STOPPING:
            ending = SERVER_STOPPING;
            break;
        case Platform::ROOM_CLOSED:
            ending = MATCH_OVER;
            break;
    }
    // Applies only until the server accepts; the unsigned difference stays right when the clock
    // wraps.
    if (ending == NOT_ENDED && !watching && now - askedAt > config.serverSilenceLimit) {
        ending = SERVER_SILENT;
    }
}

bool NetWatch::TakeStep(Uint16 inputs[2]) {
    if (taken >= GetStepsKnown()) {
        return false;
    }
    inputs[0] = steps[2 * taken];
    inputs[1] = steps[2 * taken + 1];
    ++taken;
    return true;
}
