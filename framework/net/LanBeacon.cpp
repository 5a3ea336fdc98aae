/*
 * Encodes the answer once in Open and sends those same bytes for every query that Answer accepts.
 * A changed port, version or name therefore needs another Open, which closes the socket held
 * before.
 */
#include "LanBeacon.h"

#include "LanPacket.h"
#include "platform/NetTransport.h"

namespace {
// Queries handled per call: a flood costs a frame no more than this.
const int QUERIES_PER_CALL = 16;
}  // namespace

LanBeacon::~LanBeacon() {
    Close();
}

bool LanBeacon::Open(Uint16 discoveryPort, Uint16 gamePort, Uint16 protocol,
                     const std::string& gameVersion, const std::string& name) {
    Close();
    LanPacket packet;
    packet.kind = LanPacket::ANSWER;
    packet.protocol = protocol;
    packet.port = gamePort;
    packet.gameVersion = gameVersion;
    packet.name = LanPacket::CleanName(name);
    static_assert(sizeof(answer) >= LanPacket::MAX_ANSWER_SIZE, "room for any answer");
    answerSize = packet.Encode(answer, sizeof(answer));
    // Encode gives 0 for a game port of 0 or an unusable version text; no socket is opened then.
    if (answerSize == 0) {
        return false;
    }
    Platform::NetFailure failure = Platform::NET_OK;
    socket = Platform::NetDatagramOpen(discoveryPort, &failure);
    return socket != nullptr;
}

void LanBeacon::Answer() {
    if (socket == nullptr) {
        return;
    }
    for (int i = 0; i < QUERIES_PER_CALL; ++i) {
        Uint8 query[LanPacket::QUERY_SIZE];
        std::string from;
        Uint16 fromPort = 0;
        const size_t size =
            Platform::NetDatagramReceive(socket, query, sizeof(query), &from, &fromPort);
        if (size == 0) {
            return;
        }
        LanPacket packet;
        // A dropped packet still uses up one of the call's rounds.
        if (!LanPacket::Decode(query, size, &packet) || packet.kind != LanPacket::QUERY ||
            answerSize > size) {
            continue;
        }
        // Only successful sends count, and neither Open nor Close resets the count.
        if (Platform::NetDatagramSend(socket, from, fromPort, answer, answerSize)) {
            ++answered;
        }
    }
}

void LanBeacon::Close() {
    Platform::NetDatagramClose(socket);
    // Null makes IsOpen false and Answer return at once.
    socket = nullptr;
}
