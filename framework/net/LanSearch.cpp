/*
 * Asks for hosted games by broadcast and builds a list from the replies. Open readies the socket
 * and clears the old list; Run, called repeatedly, then sends queries when due and hands each
 * datagram that arrived to Take, which alone adds to the list. Without a socket, Run does nothing.
 */
#include "LanSearch.h"

#include "LanPacket.h"
#include "platform/NetTransport.h"

namespace {
// Answers taken per call: a flood costs a frame no more than this.
const int ANSWERS_PER_CALL = 32;
}  // namespace

LanSearch::~LanSearch() {
    Platform::NetDatagramClose(socket);
}

bool LanSearch::Open(const std::string& address, Uint16 port) {
    Platform::NetDatagramClose(socket);
    broadcastAddress = address;
    discoveryPort = port;
    // Makes the next Run send a query at once, whatever the clock says.
    asked = false;
    games.clear();
    Platform::NetFailure failure = Platform::NET_OK;
    socket = Platform::NetDatagramOpen(0, &failure);
    return socket != nullptr;
}

void LanSearch::Run(Uint32 now) {
    if (socket == nullptr) {
        return;
    }
    // The unsigned difference stays right when the clock wraps: from 4294967000 to 704 it is 1000,
    // so the query is due.
    if (!asked || now - lastAsked >= QUERY_INTERVAL) {
        LanPacket query;
        query.kind = LanPacket::QUERY;
        Uint8 buffer[LanPacket::QUERY_SIZE];
        const size_t size = query.Encode(buffer, sizeof(buffer));
        Platform::NetDatagramSend(socket, broadcastAddress, discoveryPort, buffer, size);
        asked = true;
        lastAsked = now;
    }
    for (int i = 0; i < ANSWERS_PER_CALL; ++i) {
        Uint8 buffer[LanPacket::QUERY_SIZE];
        std::string from;
        Uint16 fromPort = 0;
        const size_t size =
            Platform::NetDatagramReceive(socket, buffer, sizeof(buffer), &from, &fromPort);
        if (size == 0) {
            return;
        }
        Take(buffer, size, from);
    }
}

void LanSearch::Take(const Uint8* data, size_t size, const std::string& from) {
    LanPacket packet;
    // A well-formed QUERY counts as malformed here too.
    if (!LanPacket::Decode(data, size, &packet) || packet.kind != LanPacket::ANSWER) {
        ++malformed;
        return;
    }
    // The first answer from an address and port stands; later ones change nothing.
    for (const Game& game : games) {
        if (game.address == from && game.port == packet.port) {
            return;
        }
    }
    if (games.size() < MAX_GAMES) {
        games.push_back(Game{from, packet.port, packet.protocol, packet.gameVersion, packet.name});
    }
}
